// Statement execution, block and row-by-row fetch into ResultArrays, the
// result accessors and the error text.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/text.h"

namespace design {

std::string gVsOdbcErrorText;

namespace {

constexpr int kBlockRows = 50;
// Fetches of one result before a value that outgrows every buffer is given
// up: a driver that tells no length doubles the buffer on each.
constexpr int kWholeValuePasses = 12;


std::string RTrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

bool ModuleNameMapping() { return gVsProjectType == "ClientOnly" || gVsProjectType == "ServerOnly"; }

// The first column whose row-0 name equals `name`, compared in upper case; 0
// when none.
int FindColumn(const ResultArray& r, const std::string& name) {
  const std::string up = platform::ToUpperAscii(name);
  for (int c = 1; c <= r.Cols(); ++c)
    if (platform::ToUpperAscii(r.Get(c, 0)) == up) return c;
  return 0;
}

struct FetchColumn {
  std::int64_t width = 0;
  std::vector<char> buffer;
  std::vector<SQLLEN> ind;
};

void AppendErrors(const char* label, SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt) {
  for (int guard = 0; guard < 1000; ++guard) {
    SQLCHAR state[16] = {0};
    SQLCHAR text[511] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLError(env, dbc, stmt, state, &native, text, sizeof text, &len);
    if (rc == SQL_INVALID_HANDLE) {
      gVsOdbcErrorText += std::string("\n ") + label + ": Invalid handle";
      return;
    }
    if (!SQL_SUCCEEDED(rc)) return;
    gVsOdbcErrorText += std::string("\n ") + label + ": " + std::string(reinterpret_cast<char*>(state), 5) + ", " +
                        std::to_string(native) + ", " + reinterpret_cast<char*>(text);
  }
}

}  // namespace

// The module-name rewrite of statements run in client-only and server-only
// projects: pc_shortname stands for module_name there.
void RewriteModuleName(std::string& sql) {
  if (!ModuleNameMapping()) return;
  const std::string up = platform::ToUpperAscii(platform::Trim(sql));
  if (up.rfind("SELECT", 0) != 0) return;
  std::string whole = platform::ToUpperAscii(sql);
  auto pc = whole.find("PC_SHORTNAME");
  if (pc == std::string::npos) return;
  auto where = whole.find("WHERE");
  if (where == std::string::npos || where < pc) {
    auto q1 = sql.find('\'', pc);
    if (q1 != std::string::npos) {
      auto q2 = sql.find('\'', q1 + 1);
      if (q2 != std::string::npos && q2 > q1 + 1) {
        std::string lit = platform::ToUpperAscii(std::string_view(sql).substr(q1 + 1, q2 - q1 - 1));
        sql.replace(q1 + 1, q2 - q1 - 1, lit);
      }
    }
  }
  sql = WOLK_ReplaceSymbol(sql, "pc_shortname", "module_name");
}

int pODBC_columnWidth(int sql_type, std::int64_t& precision, std::int64_t& width) {
  if (precision > 59999) precision = 1000;
  switch (sql_type) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      width = precision + 4;
      break;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
      width = precision + 3;
      break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      width = precision + 9;
      break;
    case SQL_REAL:
      width = precision + 8;
      break;
    default:
      width = precision + 2;
  }
  return 0;
}

namespace {

// One pass of the block fetch with each column's buffer at least `least`
// wide (empty: the described widths). A value longer than its buffer is not
// cut: `least` then holds the widths that the longest values need and `cut`
// is set, for the caller to fetch again.
int FetchInBlocks(SQLHSTMT h, int cols, std::int32_t max_rows, std::int32_t skip_rows, ResultArray& result,
                  std::vector<std::int64_t>& least, bool& cut) {
  int kept = 0;
  int fetch_failure = 0;
  int fault = 0;
  cut = false;
  least.resize(static_cast<std::size_t>(cols), 0);
  std::vector<FetchColumn> columns;
  try {
    result.Reset(cols, kBlockRows);
    columns.resize(cols);
    std::vector<SQLCHAR> name(static_cast<std::size_t>(gViMaxColNameLen) + 1 + 1);
    for (int c = 1; c <= cols; ++c) {
      SQLSMALLINT name_len = 0, type = 0, scale = 0, nullable = 0;
      SQLULEN prec = 0;
      SQLRETURN rc = SQLDescribeCol(h, c, name.data(), static_cast<SQLSMALLINT>(name.size() - 1), &name_len, &type,
                                    &prec, &scale, &nullable);
      if (!SQL_SUCCEEDED(rc)) return rc;
      FetchColumn& fc = columns[c - 1];
      std::int64_t precision = static_cast<std::int64_t>(prec);
      pODBC_columnWidth(type, precision, fc.width);
      if (fc.width < 2) fc.width = 2;
      fc.width = std::max(fc.width, least[static_cast<std::size_t>(c - 1)]);
      fc.buffer.assign(static_cast<std::size_t>(fc.width) * kBlockRows, 0);
      fc.ind.assign(kBlockRows, 0);
      rc = SQLBindCol(h, c, SQL_C_CHAR, fc.buffer.data(), fc.width, fc.ind.data());
      if (!SQL_SUCCEEDED(rc)) return rc;
      int shown = std::min<int>(name_len, static_cast<int>(name.size() - 2));
      result.Set(c, 0, std::string_view(reinterpret_cast<char*>(name.data()), shown < 0 ? 0 : shown));
    }
    SQLUSMALLINT status[kBlockRows];
    std::int64_t seen = 0;
    bool done = false;
    while (!done) {
      SQLULEN got = 0;
      SQLRETURN rc = SQLExtendedFetch(h, SQL_FETCH_NEXT, 0, &got, status);
      if (rc == SQL_NO_DATA_FOUND) break;
      if (!SQL_SUCCEEDED(rc)) {
        fetch_failure = rc;
        break;
      }
      int r = static_cast<int>(got);
      if (result.UpperRow() < kept + r) result.SetUpperRow(kept + r + 99);
      for (int i = 0; i < r; ++i) {
        ++seen;
        if (seen <= skip_rows) continue;
        int row = kept + 1;
        try {
          for (int c = 0; c < cols; ++c) {
            const FetchColumn& fc = columns[c];
            SQLLEN ind = fc.ind[i];
            if (ind == SQL_NULL_DATA) continue;
            if (ind == SQL_NO_TOTAL || ind > fc.width - 1) {
              std::int64_t& need = least[static_cast<std::size_t>(c)];
              need = std::max(need, ind == SQL_NO_TOTAL ? fc.width * 2 : static_cast<std::int64_t>(ind) + 1);
              cut = true;
            }
            std::int64_t n = (ind == SQL_NO_TOTAL || ind > fc.width - 1) ? fc.width - 1 : ind;
            if (n < 0) n = 0;
            const char* p = fc.buffer.data() + static_cast<std::size_t>(fc.width) * i;
            n = static_cast<std::int64_t>(strnlen(p, static_cast<std::size_t>(n)));
            result.Set(c + 1, row, std::string_view(p, static_cast<std::size_t>(n)));
          }
        } catch (const std::bad_alloc&) {
          result.SetUpperRow(kept);
          throw;
        }
        kept = row;
        if (max_rows != 0 && kept >= max_rows) {
          done = true;
          break;
        }
      }
    }
    result.SetUpperRow(kept);
    result.Compact();
  } catch (const std::bad_alloc&) {
    fault = kResultOverflow;
    try {
      result.SetUpperRow(kept);
    } catch (...) {
    }
  } catch (const std::exception& e) {
    fault = kInternalFault;
    glo_internalError("pODBC_getResultFromCursor", 0, e.what());
    result.Reset(0, 0);
  }
  SQLRETURN close = SQLFreeStmt(h, SQL_CLOSE);
  SQLRETURN unbind = SQL_SUCCESS;
  if (SQL_SUCCEEDED(close) || fault) unbind = SQLFreeStmt(h, SQL_UNBIND);
  if (fault) return fault;
  if (!SQL_SUCCEEDED(close)) return close;
  if (!SQL_SUCCEEDED(unbind)) return unbind;
  if (fetch_failure) return fetch_failure;
  return kept == 0 ? SQL_NO_DATA_FOUND : 0;
}

}  // namespace

int pODBC_getResultFromCursor(SQLHSTMT h, int cols, std::int32_t max_rows, std::int32_t skip_rows,
                              ResultArray& result) {
  // A value longer than its column's described width is read whole: the
  // executed statement runs again with buffers wide enough for it.
  std::vector<std::int64_t> least;
  for (int pass = 1;; ++pass) {
    bool cut = false;
    const int rc = FetchInBlocks(h, cols, max_rows, skip_rows, result, least, cut);
    if (!cut || (rc != 0 && rc != SQL_NO_DATA_FOUND)) return rc;
    if (pass == kWholeValuePasses) {
      // Only a driver that never tells a value's length gets here.
      glo_internalError("pODBC_getResultFromCursor", 0, "A value is longer than every buffer that was tried.");
      result.Reset(0, 0);
      return kInternalFault;
    }
    SQLRETURN again = SQLExecute(h);
    if (!SQL_SUCCEEDED(again)) return again;
  }
}

int pODBC_getResultFromCursorRowByRow(SQLHSTMT h, int cols, std::int32_t max_rows, std::int32_t skip_rows,
                                      ResultArray& result, bool* left_open) {
  if (left_open) *left_open = false;
  int kept = 0;
  int failure = 0;
  int fault = 0;
  try {
    result.Reset(cols, kBlockRows);
    std::vector<std::int64_t> widths(cols);
    std::vector<std::vector<char>> buffers(cols);
    std::vector<SQLCHAR> name(static_cast<std::size_t>(gViMaxColNameLen) + 2);
    for (int c = 1; c <= cols; ++c) {
      SQLSMALLINT name_len = 0, type = 0, scale = 0, nullable = 0;
      SQLULEN prec = 0;
      SQLRETURN rc = SQLDescribeCol(h, c, name.data(), static_cast<SQLSMALLINT>(name.size() - 1), &name_len, &type,
                                    &prec, &scale, &nullable);
      if (!SQL_SUCCEEDED(rc)) return rc;
      int shown = std::min<int>(name_len, static_cast<int>(name.size() - 2));
      std::string col_name(reinterpret_cast<char*>(name.data()), shown < 0 ? 0 : shown);
      std::int64_t precision = static_cast<std::int64_t>(prec);
      std::int64_t width = 0;
      if (precision > 59999 && col_name.rfind("mess_nr", 0) == 0) {
        width = 4;
      } else if (precision > 59999 && col_name.rfind("mess_type", 0) == 0) {
        width = 3;
      } else if (precision > 59999 && col_name.rfind("message_text", 0) == 0) {
        width = 42;
      } else {
        pODBC_columnWidth(type, precision, width);
      }
      if (width < 2) width = 2;
      widths[c - 1] = width;
      buffers[c - 1].assign(static_cast<std::size_t>(width), 0);
      result.Set(c, 0, col_name);
    }
    std::int64_t seen = 0;
    for (;;) {
      SQLRETURN rc = SQLFetch(h);
      if (rc == SQL_NO_DATA_FOUND) break;
      if (!SQL_SUCCEEDED(rc)) {
        failure = rc;
        break;
      }
      ++seen;
      if (seen <= skip_rows) continue;
      int row = kept + 1;
      if (result.UpperRow() < row) result.SetUpperRow(kept + 99);
      bool stop = false;
      for (int c = 0; c < cols; ++c) {
        std::vector<char>& buf = buffers[c];
        std::fill(buf.begin(), buf.end(), 0);
        SQLLEN ind = 0;
        rc = SQLGetData(h, c + 1, SQL_C_CHAR, buf.data(), widths[c], &ind);
        if (!SQL_SUCCEEDED(rc)) {
          failure = rc;
          stop = true;
          break;
        }
        if (ind == SQL_NULL_DATA) continue;
        std::int64_t n = (ind == SQL_NO_TOTAL || ind > widths[c] - 1) ? widths[c] - 1 : ind;
        if (n < 0) n = 0;
        n = static_cast<std::int64_t>(strnlen(buf.data(), static_cast<std::size_t>(n)));
        try {
          std::string value(buf.data(), static_cast<std::size_t>(n));
          // A value longer than the buffer comes in further pieces, each
          // read until the driver has none left: nothing of it is cut.
          while (rc == SQL_SUCCESS_WITH_INFO && n == widths[c] - 1 && (ind == SQL_NO_TOTAL || ind > n)) {
            std::fill(buf.begin(), buf.end(), 0);
            rc = SQLGetData(h, c + 1, SQL_C_CHAR, buf.data(), widths[c], &ind);
            if (rc == SQL_NO_DATA_FOUND) break;
            if (!SQL_SUCCEEDED(rc)) break;
            n = (ind == SQL_NO_TOTAL || ind > widths[c] - 1) ? widths[c] - 1 : ind;
            if (n < 0) n = 0;
            n = static_cast<std::int64_t>(strnlen(buf.data(), static_cast<std::size_t>(n)));
            value.append(buf.data(), static_cast<std::size_t>(n));
          }
          if (rc != SQL_NO_DATA_FOUND && !SQL_SUCCEEDED(rc)) {
            failure = rc;
            stop = true;
          }
          result.Set(c + 1, row, value);
        } catch (const std::bad_alloc&) {
          result.SetUpperRow(kept);
          throw;
        }
        if (stop) break;
      }
      kept = row;
      if (stop) break;
      if (max_rows != 0 && kept >= max_rows) break;
    }
    result.SetUpperRow(kept);
    result.Compact();
  } catch (const std::bad_alloc&) {
    fault = kResultOverflow;
  } catch (const std::exception& e) {
    fault = kInternalFault;
    glo_internalError("pODBC_getResultFromCursorRowByRow", 0, e.what());
    result.Reset(0, 0);
  }
  // A full page of a paged read leaves its cursor where the next page begins.
  if (left_open && !fault && !failure && max_rows != 0 && kept >= max_rows) {
    *left_open = true;
    return 0;
  }
  SQLRETURN close = SQLFreeStmt(h, SQL_CLOSE);
  if (fault) return fault;
  if (!SQL_SUCCEEDED(close)) return close;
  if (failure) return failure;
  return kept == 0 ? SQL_NO_DATA_FOUND : 0;
}

int SetBlockScrollOptions(SQLHSTMT h) {
  SQLRETURN rc = SQLSetScrollOptions(h, SQL_CONCUR_READ_ONLY, SQL_SCROLL_FORWARD_ONLY, kBlockRows);
  if (SQL_SUCCEEDED(rc)) return 0;
  SQLRETURN alt = SQLSetStmtOption(h, SQL_ROWSET_SIZE, kBlockRows);
  return SQL_SUCCEEDED(alt) ? 0 : rc;
}

int ODBC_execSQL(StatementDescriptor& d, std::string& sql, ResultArray& result) {
  d.slot = gVtOdbcLibStmts.exec_slot;
  SQLHSTMT h = SQL_NULL_HSTMT;
  bool fresh = false;
  int r = pODBC_stmtHstmtOf(d, h, true, &fresh);
  if (fresh) gVtOdbcLibStmts.exec_slot = d.slot;
  if (r != 0) return r;
  RewriteModuleName(sql);
  SQLRETURN rc = pODBC_stmtPrepare(d, h, sql);
  if (!SQL_SUCCEEDED(rc)) return rc;
  TextArray values(1);
  if (gVbNumParams) {
    SQLSMALLINT n = 0;
    rc = SQLNumParams(h, &n);
    if (!SQL_SUCCEEDED(rc)) return rc;
    for (int i = 0; i < n; ++i) values.push_back(std::string(4096, '\0'));
  }
  r = pODBC_bindAndExecute(d, values, result);
  return (r == 0 || r == 1) ? 0 : r;
}

void ODBC_resultCol2str(const ResultArray& result, std::string& column, std::string& value) {
  if (ModuleNameMapping() && platform::ToUpperAscii(column) == "PC_SHORTNAME") column = "MODULE_NAME";
  int c = FindColumn(result, column);
  if (c == 0 || result.UpperRow() < 1) {
    value = " ";
    return;
  }
  value = RTrim(result.Get(c, 1));
}

void ODBC_resultCol2arr(const ResultArray& result, std::string& column, TextArray& values) {
  if (ModuleNameMapping() && platform::ToUpperAscii(column) == "PC_SHORTNAME") column = "MODULE_NAME";
  values.assign(1, "");
  int c = FindColumn(result, column);
  if (c == 0 || result.UpperRow() < 1) return;
  values.reserve(static_cast<std::size_t>(result.UpperRow()) + 1);
  for (int row = 1; row <= result.UpperRow(); ++row) values.push_back(RTrim(result.Get(c, row)));
}

void ODBC_resultColPage2arr(const ResultArray& result, const std::string& column, TextArray& values) {
  values.assign(1, "");
  long s = static_cast<long>(gViRowsPerPage) * (gViPageNr - 1);
  if (s < 0) s = 0;
  int c = FindColumn(result, column);
  if (c == 0 || s >= result.UpperRow()) return;
  for (long row = s + 1; row <= result.UpperRow() && row - s <= gViRowsPerPage; ++row)
    values.push_back(RTrim(result.Get(c, static_cast<int>(row))));
}

std::string ResultColStr(const ResultArray& result, std::string column) {
  std::string v;
  ODBC_resultCol2str(result, column, v);
  return v;
}

TextArray ResultColArr(const ResultArray& result, std::string column) {
  TextArray v;
  ODBC_resultCol2arr(result, column, v);
  return v;
}

void ODBC_describeError(const StatementDescriptor& d) {
  gVsOdbcErrorText.clear();
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (pODBC_stmtGetHstmt(d, h) != 0) {
    gVsOdbcErrorText = "\n*** ERROR IN ODBC_describeError WHEN CALLING pODBC_stmtGetHstmt ***";
    h = SQL_NULL_HSTMT;
  }
  if (!gVsConnectRefusal.empty()) gVsOdbcErrorText += "\n connect: " + gVsConnectRefusal;
  AppendErrors("henv", gVlHenv, SQL_NULL_HDBC, SQL_NULL_HSTMT);
  AppendErrors("hdbc", gVlHenv, gVlHdbc, SQL_NULL_HSTMT);
  if (h != SQL_NULL_HSTMT) AppendErrors("hstmt", gVlHenv, gVlHdbc, h);
  if (!gVsRefusedValueText.empty()) gVsOdbcErrorText += "\n refused: " + gVsRefusedValueText;
}

std::string ODBC_getErrorText() { return gVsOdbcErrorText; }

}  // namespace design
