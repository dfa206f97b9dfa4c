// Parameter binding: BindParameterText values bound to prepared statements,
// or written into the statement text as literals for drivers that take no
// bound parameters.
#include <cctype>
#include <deque>
#include <regex>

#include "design/common/number.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"

namespace design {

namespace {

constexpr long kMaxLength = 32000;

long long KindPrecision(int kind) {
  int slot = gViTypeKind[kind];
  return slot ? WholeNumberOr(gVsTypeInfo[slot][kTiPrecision]) : 0;
}

// An ODBC date or timestamp escape as the callers write it, with nothing in
// it but the date and time.
bool IsDateEscape(const std::string& v) {
  static const std::regex re(
      R"(\{\s*(ts\s*'[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]{1,9})?'|d\s*'[0-9]{4}-[0-9]{2}-[0-9]{2}')\s*\})",
      std::regex::icase);
  return std::regex_match(v, re);
}

// A date literal of the Access driver kind, "#mm/dd/yyyy#" with an
// optional time "hh:nn:ss".
bool IsAccessDateLiteral(const std::string& v) {
  static const std::regex re(R"(#[0-9]{1,2}/[0-9]{1,2}/[0-9]{4}( [0-9]{1,2}:[0-9]{2}:[0-9]{2})?#)");
  return std::regex_match(v, re);
}

}  // namespace

std::string gVsRefusedValueText;

bool TextKindHoldsAtMost(int kind, long long length) { return length <= KindPrecision(kind); }

BindParameter SplitBindParameterText(const std::string& text) {
  BindParameter p;
  // The type word is the caller's and never holds the separator, so the
  // last one found ends the value: a text holding "*|*", or ending in "*|",
  // is bound whole instead of being cut there. A length not given is the
  // value's length in characters.
  auto sep = text.rfind("*|*");
  if (sep == std::string::npos) {
    p.value = text;
    p.length = static_cast<long>(platform::Utf8Length(text));
    return p;
  }
  p.value = text.substr(0, sep);
  auto lsep = text.find("%|%", sep + 3);
  if (lsep == std::string::npos) {
    p.type_word = text.substr(sep + 3);
    p.length = static_cast<long>(platform::Utf8Length(p.value));
  } else {
    p.type_word = text.substr(sep + 3, lsep - sep - 3);
    p.length = static_cast<long>(WholeNumberOr(text.substr(lsep + 3)));
  }
  return p;
}

namespace {

// The parameter buffers of one execute, which live until it has read them.
struct BoundValues {
  std::deque<std::string> buffers;
  std::deque<SQLLEN> indicators;
  int count = 0;  // the parameters of the statement
};

// Binds `values` (numbered from 1) to the parameters of statement `h`. Bindings
// of an earlier call point at buffers that are gone: every execute binds
// afresh, and a parameter that cannot be bound stays unbound.
int BindValues(SQLHSTMT h, const TextArray& values, BoundValues& bound) {
  SQLRETURN rc = SQLFreeStmt(h, SQL_RESET_PARAMS);
  if (!SQL_SUCCEEDED(rc)) return rc;
  int& count = bound.count;
  std::deque<std::string>& buffers = bound.buffers;
  std::deque<SQLLEN>& indicators = bound.indicators;
  count = values.size() > 1 ? static_cast<int>(values.size()) - 1 : 0;
  if (gVbNumParams) {
    SQLSMALLINT n = 0;
    rc = SQLNumParams(h, &n);
    if (!SQL_SUCCEEDED(rc)) return rc;
    count = n;
  }
  for (int i = 1; i <= count; ++i) {
    if (i >= static_cast<int>(values.size())) break;
    BindParameter p = SplitBindParameterText(values[i]);
    long length = std::min(p.length, kMaxLength);
    // A column's length counts characters: the value is cut after its
    // last whole character that fits.
    if ((p.type_word == "SQL_CHAR" || p.type_word == "SQL_VARCHAR") &&
        static_cast<long>(platform::Utf8Length(p.value)) > length)
      p.value = std::string(platform::Utf8Prefix(p.value, static_cast<std::size_t>(length < 0 ? 0 : length)));

    SQLSMALLINT sql_type = 0;
    SQLULEN column_size = 0;
    SQLSMALLINT decimals = 0;
    if (gVbBindAsBytes) {
      sql_type = SQL_CHAR;
      column_size = static_cast<SQLULEN>(length < 0 ? 0 : length);
    } else {
      int kind = 0;
      const std::string& w = p.type_word;
      // A type's precision counts characters, as the length does.
      const auto chars = static_cast<long long>(platform::Utf8Length(p.value));
      if (w == "SQL_CHAR") {
        kind = chars > KindPrecision(WOLK_CHAR) ? WOLK_LONGCHAR : WOLK_CHAR;
      } else if (w == "SQL_VARCHAR") {
        kind = chars > KindPrecision(WOLK_VARYING) ? WOLK_LONGVARYING : WOLK_VARYING;
      } else if (w == "SQL_SMALLINT") {
        kind = length > 0 ? WOLK_WORD_SCALE : WOLK_WORD_NOSCALE;
      } else if (w == "SQL_INTEGER") {
        kind = length > 0 ? WOLK_INTEGER_SCALE : WOLK_INTEGER_NOSCALE;
      } else if (w == "SQL_BIGINT") {
        kind = length > 0 ? WOLK_QUAD_SCALE : WOLK_QUAD_NOSCALE;
      } else if (w == "SQL_REAL") {
        kind = WOLK_REAL;
      } else if (w == "SQL_DOUBLE") {
        kind = WOLK_DOUBLE;
      } else if (w == "SQL_TIMESTAMP") {
        kind = WOLK_DATE;
      }
      if (w == "SQL_CHAR" && gVsDriverKind == "ODBCdrvOracle" && static_cast<long>(platform::Utf8Length(p.value)) < length)
        p.value.append(static_cast<std::size_t>(length) - platform::Utf8Length(p.value), ' ');
      int slot = kind ? gViTypeKind[kind] : 0;
      if (slot == 0) continue;  // left unbound: the execute reports it
      const std::string& tn = gVsTypeInfo[slot][kTiSqlName];
      if (tn == "SQL_CHAR") {
        sql_type = SQL_CHAR, column_size = length;
      } else if (tn == "SQL_VARCHAR") {
        sql_type = SQL_VARCHAR, column_size = length;
      } else if (tn == "SQL_LONGVARCHAR") {
        sql_type = SQL_LONGVARCHAR, column_size = length;
      } else if (tn == "SQL_NUMERIC" || tn == "SQL_DECIMAL") {
        sql_type = tn == "SQL_NUMERIC" ? SQL_NUMERIC : SQL_DECIMAL;
        column_size = static_cast<SQLULEN>(WholeNumberOr(gVsTypeInfo[slot][kTiPrecision]));
        decimals = static_cast<SQLSMALLINT>(length);
      } else if (tn == "SQL_INTEGER") {
        sql_type = SQL_INTEGER, column_size = 10;
      } else if (tn == "SQL_SMALLINT") {
        sql_type = SQL_SMALLINT, column_size = 5;
      } else if (tn == "SQL_BIGINT") {
        sql_type = SQL_BIGINT, column_size = 20;
      } else if (tn == "SQL_FLOAT") {
        sql_type = SQL_FLOAT, column_size = 15;
      } else if (tn == "SQL_REAL") {
        sql_type = SQL_REAL, column_size = 7;
      } else if (tn == "SQL_DOUBLE") {
        sql_type = SQL_DOUBLE, column_size = 15;
      } else if (tn == "SQL_TIMESTAMP") {
        sql_type = SQL_TIMESTAMP, column_size = 22, decimals = 2;
      } else {
        continue;
      }
    }
    buffers.push_back(p.value);
    indicators.push_back(static_cast<SQLLEN>(p.value.size()));
    std::string& buf = buffers.back();
    rc = SQLBindParameter(h, static_cast<SQLUSMALLINT>(i), SQL_PARAM_INPUT, SQL_C_CHAR, sql_type, column_size,
                          decimals, buf.data(), static_cast<SQLLEN>(buf.size()), &indicators.back());
    if (!SQL_SUCCEEDED(rc)) return rc;
  }
  return 0;
}

}  // namespace

int pODBC_bindAndExecute(StatementDescriptor& d, const TextArray& values, ResultArray& result) {
  SQLHSTMT h = SQL_NULL_HSTMT;
  int r = pODBC_stmtGetHstmt(d, h);
  if (r != 0) return r;
  BoundValues bound;
  r = BindValues(h, values, bound);
  if (r != 0) return r;
  const int count = bound.count;
  std::int32_t skip = 0, max = 0;
  pODBC_stmtGetSkipRows(d, skip);
  pODBC_stmtGetMaxRows(d, max);
  pODBC_stmtCountExecute(d);
  SQLRETURN rc = SQLExecute(h);
  if (!SQL_SUCCEEDED(rc)) return rc;
  SQLSMALLINT cols = 0;
  SQLRETURN nrc = SQLNumResultCols(h, &cols);
  if (!SQL_SUCCEEDED(nrc)) return nrc;
  if (cols > 0) {
    return gVbExtendedFetch ? pODBC_getResultFromCursor(h, cols, max, skip, result)
                            : pODBC_getResultFromCursorRowByRow(h, cols, max, skip, result);
  }
  if (gVbDescribeParams && count > 0) return pODBC_describeParams(h, count, values, result);
  result.Reset(0, 0);
  SQLFreeStmt(h, SQL_CLOSE);
  return 0;
}

int pODBC_describeParams(SQLHSTMT h, int count, const TextArray& values, ResultArray& result) {
  result.Reset(count, 1);
  for (int i = 1; i <= count; ++i) {
    SQLSMALLINT type = 0, dec = 0, nullable = 0;
    SQLULEN size = 0;
    SQLRETURN rc = SQLDescribeParam(h, static_cast<SQLUSMALLINT>(i), &type, &size, &dec, &nullable);
    if (!SQL_SUCCEEDED(rc)) return rc;
    result.Set(i, 0, "P" + std::to_string(i));
    std::string v = i < static_cast<int>(values.size()) ? values[i] : "";
    auto nul = v.find('\0');
    if (nul != std::string::npos) v.resize(nul);
    result.Set(i, 1, v);
  }
  return 0;
}

bool WriteLiteralsIntoSql(const std::string& sql, const TextArray& values, std::string& out, std::string* why,
                          bool dates_as_given) {
  out.clear();
  auto refuse = [&](const BindParameter& p, const char* what) {
    if (why) *why = "The value '" + p.value + "' of type " + p.type_word + " is not " + what + ".";
    return false;
  };
  std::size_t from = 0;
  for (std::size_t i = 1; i < values.size(); ++i) {
    // A value for which no marker is left is not used, nor looked at.
    auto q = sql.find('?', from);
    if (q == std::string::npos) break;
    BindParameter p = SplitBindParameterText(values[i]);
    std::string literal;
    const std::string& w = p.type_word;
    const bool access = gVsDriverKind == "ODBCdrvMSAccess020";
    if (w == "SQL_CHAR" || w == "SQL_VARCHAR") {
      // The whole value, whatever its length: a key is looked up and
      // compared as given, and a value longer than its column is for the
      // database to refuse, never cut here. Only the blanks that pad a value
      // past its length go: they are no part of a fixed-length text, and
      // not every database compares such texts without them.
      std::string value = p.value;
      while (p.length > 0 && !value.empty() && value.back() == ' ' &&
             static_cast<long>(platform::Utf8Length(value)) > p.length)
        value.pop_back();
      literal = SqlLiteral(value);
    } else if ((w == "SQL_TIMESTAMP" || w == "SQL_DATE") && dates_as_given) {
      // Written as given, never converted: between apostrophes, or alone
      // for the Access driver kind, where only a date may stand alone.
      if (!access) {
        literal = SqlLiteral(p.value);
      } else if (IsDateEscape(p.value) || IsAccessDateLiteral(p.value)) {
        literal = p.value;
      } else {
        return refuse(p, "a date");
      }
    } else if (w == "SQL_TIMESTAMP" && access) {
      std::string converted;
      if (!IsDateEscape(p.value) ||
          !WOLK_ConvertDate(p.value, "{ts 'yyyy-mm-dd hh:nn:ss.tt'}", converted, "#mm/dd/yyyy hh:nn:ss#"))
        return refuse(p, "a date");
      literal = converted;
    } else if (w == "SQL_DATE" && access) {
      // The driver takes a date as it is written, so only a date literal
      // or escape goes into the text.
      if (!IsDateEscape(p.value) && !IsAccessDateLiteral(p.value)) return refuse(p, "a date");
      literal = p.value;
    } else if (w == "SQL_TIMESTAMP" || w == "SQL_DATE") {
      // An escape goes to the driver as an escape, which it translates into
      // its own date literal; anything else becomes a quoted literal.
      literal = IsDateEscape(p.value) ? p.value : SqlLiteral(p.value);
    } else {
      if (!IsDecimalNumber(p.value)) return refuse(p, "a number");
      literal = p.value;
    }
    out.append(sql, from, q - from);
    out += literal;
    from = q + 1;
  }
  out.append(sql, from, std::string::npos);
  return true;
}

int ODBC_execSQLParams(StatementDescriptor& d, const std::string& sql, const TextArray& values,
                       ResultArray& result) {
  int r;
  gVsRefusedValueText.clear();
  if (gVbBindParams) {
    // pc_shortname stands for module_name in client-only and server-only
    // projects on this path too.
    std::string text = sql;
    RewriteModuleName(text);
    // A descriptor that ran a text through the shared execute statement
    // gets a statement of its own again, which keeps what it prepares.
    if (d.slot != 0 && d.slot == gVtOdbcLibStmts.exec_slot) d.slot = 0;
    SQLHSTMT h = SQL_NULL_HSTMT;
    r = pODBC_stmtHstmtOf(d, h, true);
    if (r != 0) return r;
    // The statement is prepared once for as long as the descriptor runs the
    // same text; another text is prepared in its place.
    if (!pODBC_stmtIsPrepared(d, text)) {
      SQLRETURN rc = pODBC_stmtPrepare(d, h, text);
      if (!SQL_SUCCEEDED(rc)) return rc;
    }
    r = pODBC_bindAndExecute(d, values, result);
  } else {
    std::string text;
    if (values.size() <= 1) {
      text = sql;
    } else if (!WriteLiteralsIntoSql(sql, values, text, &gVsRefusedValueText)) {
      return -1;
    }
    r = ODBC_execSQL(d, text, result);
  }
  return (r == 0 || r == 1) ? 0 : r;
}

int ODBC_execSQLParamsPaged(StatementDescriptor& d, const std::string& sql, const TextArray& values,
                            ResultArray& result) {
  gVsRefusedValueText.clear();
  // The text that runs, with the values bound to it or written into it.
  std::string text = sql;
  TextArray bound;
  if (gVbBindParams) {
    bound = values;
  } else if (values.size() > 1 && !WriteLiteralsIntoSql(sql, values, text, &gVsRefusedValueText)) {
    return -1;
  }
  RewriteModuleName(text);
  // The shared execute statement would lose the cursor to the next text.
  if (d.slot != 0 && d.slot == gVtOdbcLibStmts.exec_slot) d.slot = 0;
  // Fetched row by row, so that the cursor stops after the page's last row.
  SQLHSTMT h = SQL_NULL_HSTMT;
  int r = pODBC_stmtHstmtOf(d, h, false);
  if (r != 0) return r;
  std::string key = text;
  for (std::size_t i = 1; i < bound.size(); ++i) key += std::string(1, '\0') + bound[i];
  std::int32_t skip = 0, max = 0;
  pODBC_stmtGetSkipRows(d, skip);
  pODBC_stmtGetMaxRows(d, max);
  std::int64_t fetched = 0;
  bool open = false;
  const bool placed = pODBC_stmtPagedPlace(d, key, fetched, open) && skip >= fetched && (open || skip > 0);
  if (placed && !open) {
    // The page before was the last: it ran to the end of the rows.
    pODBC_stmtForgetCursor(d);
    result.Reset(0, 0);
    return SQL_NO_DATA_FOUND;
  }
  if (!placed) {
    pODBC_stmtForgetCursor(d);
    fetched = 0;
    if (!pODBC_stmtIsPrepared(d, text)) {
      SQLRETURN rc = pODBC_stmtPrepare(d, h, text);
      if (!SQL_SUCCEEDED(rc)) return rc;
    }
    BoundValues b;
    r = BindValues(h, bound, b);
    if (r != 0) return r;
    pODBC_stmtCountExecute(d);
    SQLRETURN rc = SQLExecute(h);
    if (!SQL_SUCCEEDED(rc)) return rc;
  }
  SQLSMALLINT cols = 0;
  SQLRETURN rc = SQLNumResultCols(h, &cols);
  if (!SQL_SUCCEEDED(rc)) {
    pODBC_stmtForgetCursor(d);
    return rc;
  }
  if (cols <= 0) {
    result.Reset(0, 0);
    SQLFreeStmt(h, SQL_CLOSE);
    return 0;
  }
  // The rows before the page that the cursor has not passed yet.
  const std::int32_t pass_over = static_cast<std::int32_t>(skip - fetched);
  r = pODBC_getResultFromCursorRowByRow(h, cols, max, pass_over, result, &open);
  if (r == 0 || r == SQL_NO_DATA_FOUND) {
    // A page that came back short ends the rows, unless it asked for all.
    const std::int64_t rows = r == 0 ? result.UpperRow() : 0;
    if (open || max != 0) pODBC_stmtKeepPagedPlace(d, key, fetched + pass_over + rows, open);
    if (!open && max == 0) pODBC_stmtForgetCursor(d);
  } else {
    pODBC_stmtForgetCursor(d);
  }
  return (r == 0 || r == 1) ? 0 : r;
}

}  // namespace design
