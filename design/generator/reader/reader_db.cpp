#include "design/generator/reader/reader_db.h"

namespace generator::reader {

std::array<design::StatementDescriptor, kReaderStmtCount + 1> gVtReaderStmts{};

design::StatementDescriptor& ReaderStmt(int n) { return gVtReaderStmts.at(static_cast<size_t>(n)); }

void ResetReaderStmts() { gVtReaderStmts.fill(design::StatementDescriptor{}); }

int ODBC_execSQLWithParams(design::StatementDescriptor& d, const std::string& sql, const design::TextArray& params,
                           design::ResultArray& result) {
  // The access library's bind-and-execute takes the bound path; on the
  // literal path the values go into the text here, a date as it is given.
  if (design::gVbBindParams || params.size() <= 1) return design::ODBC_execSQLParams(d, sql, params, result);
  design::gVsRefusedValueText.clear();
  std::string text;
  if (!design::WriteLiteralsIntoSql(sql, params, text, &design::gVsRefusedValueText, true)) return -1;
  const int r = design::ODBC_execSQL(d, text, result);
  return (r == 0 || r == 1) ? 0 : r;
}

std::string CharParam(std::string_view value, int length) {
  return Upper(value) + "*|*SQL_CHAR%|%" + std::to_string(length);
}

namespace {

// The table of the first statement that could not run, and the access
// layer's description of the failure, which its reader asks for.
std::string gVsReadFailureTable, gVsReadFailureText;
bool gVbReadFailureDescribed = false;

// The table that a reader's statement reads: the name after its FROM.
std::string TableOf(const std::string& sql) {
  const std::size_t from = sql.find(" FROM ");
  if (from == std::string::npos) return sql;
  const std::size_t at = from + 6;
  return sql.substr(at, sql.find(' ', at) - at);
}

}  // namespace

namespace {

design::TextArray Numbered(const std::vector<std::string>& params) {
  design::TextArray values;
  if (!params.empty()) {
    values.push_back("");
    values.insert(values.end(), params.begin(), params.end());
  }
  return values;
}

int NoteFailure(int rc, const std::string& sql) {
  if (IsDbFailure(rc) && gVsReadFailureTable.empty()) gVsReadFailureTable = TableOf(sql);
  return rc;
}

}  // namespace

int RunReaderQuery(int n, const std::string& sql, const std::vector<std::string>& params, design::ResultArray& r) {
  return NoteFailure(ODBC_execSQLWithParams(ReaderStmt(n), sql, Numbered(params), r), sql);
}

int ReadInPages(int n, int work, const std::string& sql, const std::vector<std::string>& params,
                const std::function<void(const design::ResultArray&)>& take) {
  constexpr int kPage = 50;
  design::StatementDescriptor& s = ReaderStmt(n);
  const design::TextArray values = Numbered(params);
  bool seen = false;
  for (int page = 0;; ++page) {
    design::ODBC_stmtSetMaxRows(s, kPage);
    design::ODBC_stmtSetSkipRows(s, page * kPage);
    design::ResultArray r;
    // Each page goes on from the cursor of the page before it, so that every
    // row is fetched once however many pages the read takes.
    const int rc = NoteFailure(design::ODBC_execSQLParamsPaged(s, sql, values, r), sql);
    if (IsDbFailure(rc)) return FailStatement(n, work);
    if (rc == 100) return seen ? CommitRead(work) : NothingFound();
    if (!HasRows(r)) return NothingFound();
    seen = true;
    take(r);
  }
}

void ForgetReadFailure() {
  gVsReadFailureTable.clear();
  gVsReadFailureText.clear();
  gVbReadFailureDescribed = false;
}

std::string ReadFailureMessage() {
  if (gVsReadFailureTable.empty()) return "";
  return "Error while trying to read table " + gVsReadFailureTable + " of the design database.\r\n" +
         gVsReadFailureText;
}

int DescribeStatementFailure(int n, int work) {
  ReaderStmt(work) = ReaderStmt(n);
  design::ODBC_describeError(ReaderStmt(work));
  // The first failure of the read keeps its description.
  if (!gVsReadFailureTable.empty() && !gVbReadFailureDescribed) {
    gVsReadFailureText = design::ODBC_getErrorText();
    gVbReadFailureDescribed = true;
  }
  return -1;
}

int FailStatement(int n, int work) {
  DescribeStatementFailure(n, work);
  design::ODBC_rollback();
  return -1;
}

int NothingFound() {
  design::ODBC_rollback();
  return -1;
}

int CommitRead(int work) {
  int rc = design::ODBC_commit();
  if (rc == 0 || rc == 1) return 0;
  design::ODBC_describeError(ReaderStmt(work));
  design::ODBC_rollback();
  return -1;
}

bool HasRows(const design::ResultArray& r) { return !r.IsSingleEmptyCell() && r.UpperRow() >= 1; }

}  // namespace generator::reader
