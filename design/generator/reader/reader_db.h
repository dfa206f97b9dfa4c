// What every design reader does with the design database: run its SELECT on
// its own statement descriptor, take the values of the result by column name,
// and end its read transaction with a commit or, after a failure, a rollback
// with the error described through its work descriptor.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "design/dbaccess/odbc_lib.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::reader {

// The readers' descriptors in their statement set.
namespace stmt {
inline constexpr int kMessagesStandard = 1, kMessagesModule = 2, kMessagesWork = 3;
inline constexpr int kPanels = 4, kPanelsWork = 5;
inline constexpr int kRetuData = 6, kRetuDataWork = 7;
inline constexpr int kCommonSelect = 8, kCommonSelectWork = 9;
inline constexpr int kLangMess1 = 10, kLangMessWork = 13;
inline constexpr int kFields = 14, kFieldsWork = 15;
inline constexpr int kDomains = 16, kDomainsWork = 17;
inline constexpr int kFormats = 18, kFormatsWork = 19;
inline constexpr int kLovValues = 20, kLovValuesWork = 21;
inline constexpr int kRelations = 22, kRelationsWork = 23;
inline constexpr int kUnity = 24, kUnityWork = 25;
inline constexpr int kUnityKeys = 26, kUnityKeysWork = 27;
inline constexpr int kDeliData = 28, kDeliDataWork = 29;
inline constexpr int kExtsubCalledFrom = 30, kExtsubOwn = 31, kExtsubWork = 32;
inline constexpr int kFldPan = 33, kFldPanWork = 34;
inline constexpr int kFunctions = 35, kFunctionsWork = 36;
inline constexpr int kGeneral = 37, kGeneralWork = 38;
inline constexpr int kDateDirection = 39;
}  // namespace stmt

// The readers' statement set, descriptors 1..39 (element 0 unused): zero at
// the start and never reset during the run, so that each reader's statement is
// prepared once.
inline constexpr int kReaderStmtCount = 39;
extern std::array<design::StatementDescriptor, kReaderStmtCount + 1> gVtReaderStmts;
design::StatementDescriptor& ReaderStmt(int n);
// Zeroes the set (a new connection).
void ResetReaderStmts();

// Runs `sql` with one "?" per parameter (BindParameterText values numbered
// from 1; the array may be empty). Drivers that take bound parameters prepare
// the descriptor's statement on its first call and execute it with new values
// on every later call of the same text (another text is prepared in its
// place); the others get the values written into the text as literals. 0 when the statement ran, 100 when it returned no row, any other
// value a failure.
int ODBC_execSQLWithParams(design::StatementDescriptor& d, const std::string& sql, const design::TextArray& params,
                           design::ResultArray& result);

// A character parameter: the value in upper case, of the given length.
std::string CharParam(std::string_view value, int length);

// Runs `sql` on descriptor `n` with the parameters (numbered from 1). A
// statement that the design database cannot run (a table missing or damaged)
// is remembered as the read's failure, whatever its reader makes of it.
int RunReaderQuery(int n, const std::string& sql, const std::vector<std::string>& params, design::ResultArray& r);

// Runs `sql` on descriptor `n` page by page, so that no result holds more
// than 50 rows: each page asks for at most 50 rows after 50 times the page
// number, and `take` gets every page's rows in order. The pages go on from
// one open cursor on the descriptor's own statement, each row fetched once.
// Ends when a page brings no row: 0 after the commit when rows came; -1 after
// a rollback when the first page is empty, when a page holds no data row,
// or on a failure (described through `work`).
int ReadInPages(int n, int work, const std::string& sql, const std::vector<std::string>& params,
                const std::function<void(const design::ResultArray&)>& take);

// The read's failure: forgotten at the start of a module's read; the message
// for the first statement that could not run since, naming its table, with
// the access layer's description; empty when every statement ran.
void ForgetReadFailure();
std::string ReadFailureMessage();

// Database failure of statement `n`: its descriptor is copied into the work
// descriptor, which is described; the transaction is rolled back. Returns -1.
int FailStatement(int n, int work);
// A failure of a statement that runs inside another reader's transaction:
// described through the work descriptor, no rollback. Returns -1.
int DescribeStatementFailure(int n, int work);
// Nothing found: rollback, -1, nothing described.
int NothingFound();
// Ends a successful read: 0 after a commit; a failed commit is described
// through the work descriptor as it stands and rolled back, -1.
int CommitRead(int work);

// An execute result that is neither rows (0) nor no row (100).
inline bool IsDbFailure(int rc) { return rc != 0 && rc != 100; }
// The pseudo-table of constant values, in any case and with blanks around.
inline bool IsConstantTable(std::string_view table) { return Upper(TrimText(table)) == "WOLK_CONSTANT"; }

// True when the result holds at least one data row.
bool HasRows(const design::ResultArray& r);

// The first row's values of the named columns, right-trimmed; one blank for
// a column the result lacks.
template <size_t N>
std::array<std::string, N> FirstRow(const design::ResultArray& r, const std::array<std::string_view, N>& names) {
  std::array<std::string, N> row;
  for (size_t i = 0; i < N; ++i) row[i] = design::ResultColStr(r, std::string(names[i]));
  return row;
}

// Every row's values of the named columns, right-trimmed; an empty text for
// a column the result lacks.
template <size_t N>
std::vector<std::array<std::string, N>> AllRows(const design::ResultArray& r,
                                                const std::array<std::string_view, N>& names) {
  const int rows = HasRows(r) ? r.UpperRow() : 0;
  std::vector<std::array<std::string, N>> out(static_cast<size_t>(rows));
  for (size_t i = 0; i < N; ++i) {
    design::TextArray values = design::ResultColArr(r, std::string(names[i]));
    for (int j = 1; j < static_cast<int>(values.size()) && j <= rows; ++j)
      out[static_cast<size_t>(j - 1)][i] = values[static_cast<size_t>(j)];
  }
  return out;
}

}  // namespace generator::reader
