#include "design/builder/appservices/data_module.h"

#include <algorithm>

#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"

namespace appservices {

std::string TextParam(const std::string& value) {
  return design::CharParameter(value, static_cast<int>(std::max<std::size_t>(value.size(), 1)));
}

namespace {

// The statement that the next execute on `d` runs on: the descriptor's own
// when values are bound, else the access library's shared one; none before
// its first use.
SQLHSTMT StatementOf(const design::StatementDescriptor& d, bool own) {
  design::StatementDescriptor look = d;
  if (!own) look.slot = design::gVtOdbcLibStmts.exec_slot;
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (look.slot == 0 || design::pODBC_stmtGetHstmt(look, h) != 0) return SQL_NULL_HSTMT;
  return h;
}

// The row limit told to the driver as well, so that it stops producing
// rows there instead of reading the whole result first.
void DriverRowLimit(SQLHSTMT h, int max_rows) {
  if (h != SQL_NULL_HSTMT)
    SQLSetStmtAttr(h, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(max_rows)), 0);
}

}  // namespace

int DataModule::Exec(const std::string& kind, const std::string& sql, const std::vector<std::string>& values,
                     design::ResultArray& result, int max_rows) {
  design::StatementDescriptor& d = Stmt(kind);
  design::ODBC_stmtSetMaxRows(d, max_rows);
  const bool own = !values.empty() && design::gVbBindParams;
  SQLHSTMT h = StatementOf(d, own);
  DriverRowLimit(h, max_rows);
  int rc;
  if (values.empty()) {
    std::string text = sql;
    rc = design::ODBC_execSQL(d, text, result);
  } else {
    design::TextArray params(1);
    for (const std::string& v : values) params.push_back(TextParam(v));
    rc = design::ODBC_execSQLParams(d, sql, params, result);
  }
  if (max_rows != 0) DriverRowLimit(h, 0);
  return rc;
}

int DataModule::Fail(const std::string& kind) {
  design::gVsIoStatus = "ODBC_UNEXPERROR";
  design::ODBC_describeError(Stmt(kind));
  design::ODBC_rollback();
  return -1;
}

int DataModule::Commit(const std::string& kind) { return design::ODBC_commit() == 0 ? 0 : Fail(kind); }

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

std::vector<std::string>& GenerationCandidates() {
  static std::vector<std::string> candidates;
  return candidates;
}

void bldrMarkForCodeGen(const std::string& module) {
  const std::string name = platform::ToUpperAscii(platform::Trim(module));
  auto& list = GenerationCandidates();
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

}  // namespace appservices
