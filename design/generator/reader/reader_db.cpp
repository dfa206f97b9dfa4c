#include "design/generator/reader/reader_db.h"

namespace generator::reader {

std::array<design::StatementDescriptor, kReaderStmtCount + 1> gVtReaderStmts{};

design::StatementDescriptor& ReaderStmt(int n) { return gVtReaderStmts.at(static_cast<size_t>(n)); }

void ResetReaderStmts() { gVtReaderStmts.fill(design::StatementDescriptor{}); }

int ODBC_execSQLWithParams(design::StatementDescriptor& d, const std::string& sql, const design::TextArray& params,
                           design::ResultArray& result) {
  // The access library's bind-and-execute takes the bound or the literal
  // path by the driver profile of the connection.
  return design::ODBC_execSQLParams(d, sql, params, result);
}

std::string CharParam(std::string_view value, int length) {
  return Upper(value) + "*|*SQL_CHAR%|%" + std::to_string(length);
}

int RunReaderQuery(int n, const std::string& sql, const std::vector<std::string>& params, design::ResultArray& r) {
  design::TextArray values;
  if (!params.empty()) {
    values.push_back("");
    values.insert(values.end(), params.begin(), params.end());
  }
  return ODBC_execSQLWithParams(ReaderStmt(n), sql, values, r);
}

int DescribeStatementFailure(int n, int work) {
  ReaderStmt(work) = ReaderStmt(n);
  design::ODBC_describeError(ReaderStmt(work));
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
