// Connection, driver profile, statement pool, execution, fetch and binding,
// against the SQLite ODBC driver and (when given) a PostgreSQL server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/login_form.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/clock.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/user.h"
#include "design/dbaccess/tests/db_fixture.h"

namespace design {
namespace {

using testing::DbTest;
using testing::Dbms;
using testing::TracedBindings;
using testing::TraceCalls;

// ---------------------------------------------------------------- offline

TEST(ConnectString, FollowsTheDataSourceKindUserAndDatabase) {
  gVsDbName.clear();
  EXPECT_EQ(BuildConnectString("DESIGN", "", "", false), "DSN=DESIGN;");
  EXPECT_EQ(BuildConnectString("DESIGN", "scott", "tiger", false), "DSN=DESIGN;UID=scott;PWD=tiger");
  EXPECT_EQ(BuildConnectString("/srv/design.db", "", "", false), "Driver=SQLite3;Database=/srv/design.db;NoCreat=1;");
  EXPECT_EQ(BuildConnectString("/srv/design.db", "", "", true), ";");
  gVsDbName = "design";
  EXPECT_EQ(BuildConnectString("DESIGN", "", "", false), "DSN=DESIGN;DATABASE=design");
  gVsDbName.clear();
  // A value cannot add keys of its own to the connect string.
  EXPECT_EQ(BuildConnectString("DESIGN", "u", "x;DSN=OTHER", false), "DSN=DESIGN;UID=u;PWD={x;DSN=OTHER}");
}

TEST(DriverProfile, NumbersAndFunctionsNoConnectStoredAnswerZero) {
  // A process of its own, so that no connect of another test has stored
  // the values.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int wrong = 0;
        for (const char* key :
             {"SQL_MAX_COLUMN_NAME_LEN", "SQL_ODBC_API_CONFORMANCE", "SQL_ODBC_SQL_CONFORMANCE",
              "SQL_TIMEDATE_FUNCTIONS", "SQL_TXN_ISOLATION_OPTION", "SQL_TXN_CAPABLE", "SQL_API_SQLSTATISTICS",
              "SQL_API_SQLTABLES", "SQL_API_SQLDESCRIBEPARAM", "SQL_API_SQLEXTENDEDFETCH",
              "SQL_API_SQLFOREIGNKEYS", "SQL_API_SQLPRIMARYKEYS"}) {
          const std::string value = ODBC_getInfo(key);
          if (value != "0") {
            std::fprintf(stderr, "%s answers \"%s\"\n", key, value.c_str());
            ++wrong;
          }
        }
        std::fflush(stderr);
        std::_Exit(wrong == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(DbmsProfile, DerivesDriverKindViewWordAndDdlWords) {
  gVsIdentQuote = "\"";
  gVbExtendedFetch = true;
  ApplyDbmsProfile("Microsoft SQL Server");
  EXPECT_EQ(gVsDriverKind, "ODBCdrvMSsqlServer");
  EXPECT_EQ(gVsIdentQuote, "");
  EXPECT_FALSE(gVbExtendedFetch);
  EXPECT_TRUE(gVbBindParams);
  EXPECT_EQ(gVsDdlCommitFirst, "Y");

  ApplyDbmsProfile("ACCESS");
  EXPECT_EQ(gVsDriverKind, "ODBCdrvMSAccess020");
  EXPECT_EQ(gVsViewWord, "vie");
  EXPECT_EQ(gVsDdlAlter, "AD");
  EXPECT_FALSE(gVbBindParams);

  ApplyDbmsProfile("Rdb");
  EXPECT_TRUE(gVbBindAsBytes);
  EXPECT_EQ(gVsDdlAlter, "AMD");

  // SQLite and PostgreSQL: profiles of their own, with views and ALTER TABLE
  // ADD and DROP, values as literals.
  for (const char* dbms : {"SQLite", "PostgreSQL"}) {
    ApplyDbmsProfile(dbms);
    EXPECT_EQ(gVsDriverKind, std::string("ODBCdrv") + dbms);
    EXPECT_EQ(gVsViewWord, "view");
    EXPECT_EQ(gVsDdlViews, "Y");
    EXPECT_EQ(gVsDdlAlter, "AD");
    EXPECT_EQ(gVsDdlCommitFirst, "N");
    EXPECT_FALSE(gVbBindParams);
    EXPECT_FALSE(gVbBindAsBytes);
  }

  // Any other DBMS: no DriverKind, "view", no binding; the DDL words stay.
  ApplyDbmsProfile("Rdb");
  ApplyDbmsProfile("Some DBMS");
  EXPECT_EQ(gVsDriverKind, "");
  EXPECT_EQ(gVsViewWord, "view");
  EXPECT_FALSE(gVbBindParams);
  EXPECT_FALSE(gVbBindAsBytes);
  EXPECT_EQ(gVsDdlAlter, "AMD");
}

std::array<std::string, 13> TypeRow(const char* name, const char* type, const char* precision,
                                    const char* autoinc = "0") {
  return {name, type, precision, "'", "'", "", "1", "0", "3", "", "0", autoinc, name};
}

TEST(TypeTable, ChoosesSlotsAndKindsAsListed) {
  FillTypeTable({TypeRow("char", "1", "255"), TypeRow("nchar", "1", "4000"), TypeRow("varchar", "12", "255"),
                 TypeRow("datetime", "11", "16"), TypeRow("datetime2", "11", "27"), TypeRow("serial", "4", "10", "1"),
                 TypeRow("sysname", "12", "128"), TypeRow("int", "4", "10"), TypeRow("dec", "3", "38"),
                 TypeRow("smallmoney", "3", "10")});
  EXPECT_EQ(gVsTypeInfo[1][kTiTypeName], "char");
  EXPECT_EQ(gVsTypeInfo[11][kTiTypeName], "datetime2");
  EXPECT_EQ(gVsTypeInfo[4][kTiTypeName], "int");  // the auto-increment type is never taken
  EXPECT_EQ(gVsTypeInfo[12][kTiTypeName], "varchar");
  EXPECT_EQ(gVsTypeInfo[25][kTiTypeName], "dec");
  EXPECT_EQ(gVsTypeInfo[23][kTiTypeName], "smallmoney");
  EXPECT_EQ(gVsTypeInfo[2][kTiPrecision], "0");
  // No REAL, DOUBLE or FLOAT: REAL falls back to varchar, DOUBLE to the
  // decimal of precision 20 and more.
  EXPECT_EQ(gViTypeKind[WOLK_REAL], 12);
  EXPECT_EQ(gViTypeKind[WOLK_DOUBLE], 25);
  EXPECT_EQ(gViTypeKind[WOLK_INTEGER_SCALE], 23);
  EXPECT_EQ(gViTypeKind[WOLK_DATE], 11);
  EXPECT_EQ(gViTypeKind[WOLK_LONGCHAR], 1);
}

TEST(BindParameterText, SplitsTheThreeForms) {
  auto a = SplitBindParameterText("O'Brien");
  EXPECT_EQ(a.value, "O'Brien");
  EXPECT_EQ(a.type_word, "SQL_CHAR");
  EXPECT_EQ(a.length, 7);
  auto b = SplitBindParameterText("12*|*SQL_INTEGER");
  EXPECT_EQ(b.value, "12");
  EXPECT_EQ(b.type_word, "SQL_INTEGER");
  auto c = SplitBindParameterText("abc*|*SQL_CHAR%|%15");
  EXPECT_EQ(c.value, "abc");
  EXPECT_EQ(c.length, 15);
}

// A text that holds the separator, or whose end runs into it, is bound whole
// with the caller's type and length.
TEST(BindParameterText, AValueHoldingTheSeparatorIsKeptWhole) {
  struct Row {
    const char* text;
    const char* value;
    const char* type_word;
    long length;
  };
  const Row rows[] = {
      {"Stop *|* go*|*SQL_CHAR%|%11", "Stop *|* go", "SQL_CHAR", 11},
      {"Price *|*|*SQL_CHAR%|%7", "Price *|", "SQL_CHAR", 7},
      {"*|**|*SQL_VARCHAR%|%3", "*|*", "SQL_VARCHAR", 3},
      {"a*|*b*|*c*|*SQL_CHAR", "a*|*b*|*c", "SQL_CHAR", 9},
      {"50 %|% off*|*SQL_CHAR%|%10", "50 %|% off", "SQL_CHAR", 10},
      {"x**|*SQL_CHAR%|%2", "x*", "SQL_CHAR", 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    auto p = SplitBindParameterText(r.text);
    EXPECT_EQ(p.value, r.value);
    EXPECT_EQ(p.type_word, r.type_word);
    EXPECT_EQ(p.length, r.length);
  }
}

TEST(LiteralPath, QuotesTextsKeepsEscapesAndRefusesBadNumbers) {
  gVsDriverKind.clear();
  std::string out;
  ASSERT_TRUE(WriteLiteralsIntoSql("INSERT INTO t VALUES (?, ?, ?, ?)",
                                   {"", "O'Brien*|*SQL_VARCHAR%|%20", "-1.5e3*|*SQL_DOUBLE",
                                    "{ts '2024-01-02 03:04:05.00'}*|*SQL_TIMESTAMP%|%8", "x'); DROP*|*SQL_TIMESTAMP"},
                                   out));
  EXPECT_EQ(out, "INSERT INTO t VALUES ('O''Brien', -1.5e3, {ts '2024-01-02 03:04:05.00'}, 'x''); DROP')");
  EXPECT_FALSE(WriteLiteralsIntoSql("SELECT ?", {"", "1; DROP TABLE t*|*SQL_INTEGER"}, out));
  // Values beyond the last marker are not used; the rest of the text follows.
  ASSERT_TRUE(WriteLiteralsIntoSql("SELECT ? FROM t", {"", "a", "b"}, out));
  EXPECT_EQ(out, "SELECT 'a' FROM t");
  // Nor is such a value looked at: one that is no number refuses nothing.
  ASSERT_TRUE(WriteLiteralsIntoSql("SELECT ? FROM t", {"", "1*|*SQL_INTEGER", "x*|*SQL_INTEGER"}, out));
  EXPECT_EQ(out, "SELECT 1 FROM t");
  gVsDriverKind = "ODBCdrvMSAccess020";
  ASSERT_TRUE(WriteLiteralsIntoSql("?", {"", "{ts '2024-01-02 03:04:05.00'}*|*SQL_TIMESTAMP"}, out));
  EXPECT_EQ(out, "#01/02/2024 03:04:05#");
  gVsDriverKind.clear();
  // A text longer than its length is written whole, its quotes doubled,
  // whatever text types the driver has: the length is the binding's.
  FillTypeTable({TypeRow("char", "1", "255"), TypeRow("varchar", "12", "255"), TypeRow("text", "-1", "65536")});
  const std::string long_text(300, 'x');
  ASSERT_TRUE(WriteLiteralsIntoSql("? ? ? ? ?",
                                   {"", "abcdef*|*SQL_VARCHAR%|%3", "it's*|*SQL_CHAR%|%3", "abc*|*SQL_CHAR",
                                    long_text + "*|*SQL_VARCHAR%|%256", "O'Brien-Smythe-Jones*|*SQL_CHAR%|%15"},
                                   out));
  EXPECT_EQ(out, "'abcdef' 'it''s' 'abc' '" + long_text + "' 'O''Brien-Smythe-Jones'");
  // Only the blanks that pad a text past its length are dropped; blanks
  // within it and up to its length stay.
  ASSERT_TRUE(WriteLiteralsIntoSql("? ? ? ?",
                                   {"", "ENG            *|*SQL_CHAR%|%3", "AB  CD  *|*SQL_CHAR%|%3",
                                    "A  *|*SQL_CHAR%|%3", "   *|*SQL_VARCHAR%|%1"},
                                   out));
  EXPECT_EQ(out, "'ENG' 'AB  CD' 'A  ' ' '");
  std::string why;
  EXPECT_FALSE(WriteLiteralsIntoSql("?", {"", "12a*|*SQL_INTEGER%|%0"}, out, &why));
  EXPECT_EQ(why, "The value '12a' of type SQL_INTEGER is not a number.");
}

// The Access driver kind takes a date as it is written; only a date
// literal or escape goes into the text that way.
TEST(LiteralPath, AccessTakesDatesAsWrittenAndRefusesOtherText) {
  struct Case {
    const char* value;
    const char* literal;  // nullptr: refused
  } cases[] = {
      {"#01/02/2024#", "#01/02/2024#"},
      {"#1/2/2024 03:04:05#", "#1/2/2024 03:04:05#"},
      {"{d '2024-01-02'}", "{d '2024-01-02'}"},
      {"{ts '2024-01-02 03:04:05.00'}", "{ts '2024-01-02 03:04:05.00'}"},
      {"#01/02/2024# OR 1=1", nullptr},
      {"2024-01-02", nullptr},
      {"0); DROP TABLE t; --", nullptr},
  };
  gVsDriverKind = "ODBCdrvMSAccess020";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string out, why;
    const bool written = WriteLiteralsIntoSql("SELECT ? FROM t", {"", std::string(c.value) + "*|*SQL_DATE"}, out, &why);
    if (c.literal) {
      EXPECT_TRUE(written) << why;
      EXPECT_EQ(out, std::string("SELECT ") + c.literal + " FROM t");
    } else {
      EXPECT_FALSE(written);
      EXPECT_EQ(why, std::string("The value '") + c.value + "' of type SQL_DATE is not a date.");
    }
  }
  // Other driver kinds quote it.
  gVsDriverKind.clear();
  std::string out;
  ASSERT_TRUE(WriteLiteralsIntoSql("?", {"", "#01/02/2024#*|*SQL_DATE"}, out));
  EXPECT_EQ(out, "'#01/02/2024#'");
}

// A result of many rows and long values spans blocks of cells and text; a
// cut and a growth again give empty cells, and a copy reads the same.
TEST(ResultArrayStorage, ManyRowsAndLongValuesAcrossBlocks) {
  ResultArray r;
  r.Reset(3, 50);
  const int rows = 30000;
  r.SetUpperRow(rows);
  const std::string long_value(100000, 'L');
  for (int row = 1; row <= rows; ++row) {
    r.Set(1, row, "v" + std::to_string(row));
    r.Set(2, row, std::string(static_cast<std::size_t>(row % 300), 'x'));
    if (row % 5000 == 0) r.Set(3, row, long_value + std::to_string(row));
  }
  EXPECT_EQ(r.Get(1, 1), "v1");
  EXPECT_EQ(r.Get(1, rows), "v" + std::to_string(rows));
  EXPECT_EQ(r.Get(2, 299).size(), 299u);
  EXPECT_EQ(r.Get(3, 10000), long_value + "10000");
  EXPECT_EQ(r.Get(3, 10001), "");
  r.SetUpperRow(10);
  r.SetUpperRow(20000);
  EXPECT_EQ(r.Get(1, 10), "v10");
  EXPECT_EQ(r.Get(1, 11), "");
  EXPECT_EQ(r.Get(3, 10000), "");
  r.Compact();
  const ResultArray copy = r;
  EXPECT_EQ(copy.Get(1, 10), "v10");
  EXPECT_EQ(copy.Get(2, 7), "xxxxxxx");
  EXPECT_GE(r.MemoryBytes(), r.TextBytes());
}

TEST(ResultAccessors, FindColumnsWithoutRegardToCaseAndPage) {
  ResultArray r;
  r.Reset(2, 25);
  r.Set(1, 0, "Name");
  r.Set(2, 0, "module_name");
  for (int i = 1; i <= 25; ++i) r.Set(1, i, "row" + std::to_string(i) + "   ");
  r.Set(2, 1, "MOD1");
  EXPECT_EQ(ResultColStr(r, "NAME"), "row1");
  EXPECT_EQ(ResultColStr(r, "missing"), " ");
  gVsProjectType = "ClientOnly";
  EXPECT_EQ(ResultColStr(r, "pc_shortname"), "MOD1");
  gVsProjectType.clear();
  gViRowsPerPage = 10;
  gViPageNr = 3;
  TextArray page;
  ODBC_resultColPage2arr(r, "name", page);
  ASSERT_EQ(page.size(), 6u);
  EXPECT_EQ(page[1], "row21");
  EXPECT_EQ(page[5], "row25");
  gViPageNr = 4;
  ODBC_resultColPage2arr(r, "name", page);
  EXPECT_EQ(page.size(), 1u);
}

// -------------------------------------------------------------- databases

class Access : public DbTest {};

TEST_P(Access, ConnectReadsTheDriverProfile) {
  Connect();
  EXPECT_EQ(gVsDriverKind, IsPostgres() ? "ODBCdrvPostgreSQL" : "ODBCdrvSQLite");
  EXPECT_EQ(gVsViewWord, "view");
  // Dates are timestamps without time zone; SQLite keeps exact numbers as
  // declared NUMERIC(p,s).
  EXPECT_EQ(dict_sqlTypeName("T", "", ""), "timestamp");
  EXPECT_EQ(dict_sqlTypeName("I", "4", "2"), "numeric(9,2)");
  EXPECT_EQ(gVsIdentQuote, "\"");
  EXPECT_TRUE(gVbTxnCapable);
  EXPECT_TRUE(record.txn_capable);
  EXPECT_FALSE(gVbBindParams);
  EXPECT_EQ(ODBC_getInfo("SQL_DBMS_NAME"), IsPostgres() ? "PostgreSQL" : "SQLite");
  EXPECT_EQ(gVbReadCommitted, IsPostgres());
  EXPECT_EQ(ODBC_getInfo("SQL_API_SQLPRIMARYKEYS"), "1");
  EXPECT_EQ(ODBC_getInfo("SQL_API_SQLNUMPARAMS"), "");
  EXPECT_EQ(ODBC_getInfo("DATA_TYPES", "SQL_CHAR", "SQL_NAME"), "SQL_CHAR");
  EXPECT_FALSE(ODBC_getInfo("DATA_TYPES", "SQL_CHAR", "TYPE_NAME").empty());
  EXPECT_NE(gViTypeKind[WOLK_CHAR], 0);
  EXPECT_NE(gViTypeKind[WOLK_DATE], 0);
  EXPECT_EQ(ODBC_getInfo("NO_SUCH_ITEM"), "");
}

TEST_P(Access, QueriesFetchRowsWithLimitsInBlocksAndRowByRow) {
  Connect();
  ExecOk("CREATE TABLE qvd_probe (n INTEGER, t VARCHAR(20), e VARCHAR(5))");
  for (int i = 1; i <= 100; ++i) {
    ASSERT_EQ(Exec("INSERT INTO qvd_probe VALUES (" + std::to_string(i) + ", 'row" + std::to_string(i) + "', " +
                   (i % 2 ? "NULL" : "''") + ")"),
              0)
        << gVsOdbcErrorText;
  }
  ASSERT_EQ(ODBC_commit(), 0);
  for (bool block : {true, false}) {
    gVbExtendedFetch = block;
    ODBC_freeAllStmts(record);  // the shared statement is set up again for this fetch mode
    ResultArray r;
    ODBC_stmtSetSkipRows(stmt, 30);
    ODBC_stmtSetMaxRows(stmt, 20);
    ASSERT_EQ(Exec("SELECT n, t, e FROM qvd_probe ORDER BY n", &r), 0) << gVsOdbcErrorText;
    ASSERT_EQ(r.Cols(), 3);
    ASSERT_EQ(r.UpperRow(), 20);
    EXPECT_EQ(r.Get(1, 0), "n");
    EXPECT_EQ(r.Get(1, 1), "31");
    EXPECT_EQ(r.Get(2, 20), "row50");
    EXPECT_EQ(r.Get(3, 1), "");  // NULL
    EXPECT_EQ(r.Get(3, 2), "");  // empty text
    ODBC_stmtReset(stmt);
    ASSERT_EQ(Exec("SELECT n FROM qvd_probe", &r), 0);
    EXPECT_EQ(r.UpperRow(), 100);
    ASSERT_EQ(Exec("SELECT n AS Count_Me FROM qvd_probe WHERE n > 1000", &r), 100);
    EXPECT_EQ(r.UpperRow(), 0);
    EXPECT_EQ(ResultColStr(r, "count_me"), " ");
    EXPECT_EQ(ResultColArr(r, "COUNT_ME").size(), 1u);
  }
  ResultArray u;
  ASSERT_EQ(Exec("UPDATE qvd_probe SET t = 'x' WHERE n = 1", &u), 0);
  EXPECT_TRUE(u.IsSingleEmptyCell());
}

// A value longer than its column's described width (characters of several
// bytes; on SQLite, which keeps what it is given, more characters than the
// column declares) is read whole in both fetch modes, after a skip and up to
// the maximum rows as for every other value. The test database of
// PostgreSQL holds single-byte text, whose values never pass the width:
// there a value that fills it, of letters of two bytes, comes back whole.
TEST_P(Access, AValueLongerThanItsColumnIsReadWhole) {
  Connect();
  const bool sqlite = GetParam() == Dbms::kSqlite;
  ExecOk(sqlite ? "CREATE TABLE qvd_probe (n INTEGER, t VARCHAR(7))" : "CREATE TABLE qvd_probe (n INTEGER, t VARCHAR(14))");
  const std::string wide = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4";  // seven letters
  const std::string longer = sqlite ? "custmaster" : wide;
  for (int i = 1; i <= 60; ++i) {
    const std::string t = i == 55 ? longer : i == 52 ? wide : "r" + std::to_string(i);
    ASSERT_EQ(Exec("INSERT INTO qvd_probe VALUES (" + std::to_string(i) + ", '" + t + "')"), 0) << gVsOdbcErrorText;
  }
  ASSERT_EQ(ODBC_commit(), 0);
  for (bool block : {true, false}) {
    gVbExtendedFetch = block;
    ODBC_freeAllStmts(record);
    ResultArray r;
    ODBC_stmtSetSkipRows(stmt, 10);
    ODBC_stmtSetMaxRows(stmt, 48);
    ASSERT_EQ(Exec("SELECT n, t FROM qvd_probe ORDER BY n", &r), 0) << gVsOdbcErrorText;
    ASSERT_EQ(r.UpperRow(), 48) << block;
    EXPECT_EQ(r.Get(1, 1), "11") << block;
    EXPECT_EQ(r.Get(2, 42), wide) << block;
    EXPECT_EQ(r.Get(2, 45), longer) << block;
    EXPECT_EQ(r.Get(2, 48), "r58") << block;
    ODBC_stmtReset(stmt);
  }
}

TEST_P(Access, ProjectTypeRewritesPcShortname) {
  Connect();
  ExecOk("CREATE TABLE qvd_modules (module_name VARCHAR(15))");
  ExecOk("INSERT INTO qvd_modules VALUES ('CUSTMA')");
  gVsProjectType = "ClientOnly";
  ResultArray r;
  std::string sql = "SELECT * FROM qvd_modules WHERE pc_shortname = 'custma'";
  ASSERT_EQ(ODBC_execSQL(stmt, sql, r), 0) << sql;
  EXPECT_EQ(sql, "SELECT * FROM qvd_modules WHERE module_name = 'CUSTMA'");
  EXPECT_EQ(ResultColStr(r, "pc_shortname"), "CUSTMA");
  // A statement with bound values reads the same row whether the driver
  // binds them or they are written into the text.
  for (bool bind : {false, true}) {
    testing::BindParamsScope binding(bind);
    StatementDescriptor d;
    ResultArray found;
    ASSERT_EQ(ODBC_execSQLParams(d, "SELECT pc_shortname FROM qvd_modules WHERE pc_shortname = ?",
                                 {"", "CUSTMA*|*SQL_CHAR%|%15"}, found),
              0)
        << bind << " " << gVsOdbcErrorText;
    EXPECT_EQ(ResultColStr(found, "pc_shortname"), "CUSTMA") << bind;
    ODBC_rollback();
  }
  gVsProjectType.clear();
}

TEST_P(Access, FailureGivesTheErrorTextOfTheStatement) {
  Connect();
  ResultArray r;
  std::string sql = "SELECT * FROM no_such_table";
  int rc = ODBC_execSQL(stmt, sql, r);
  EXPECT_LT(rc, 0);
  ODBC_describeError(stmt);
  EXPECT_EQ(gVsOdbcErrorText.rfind("\n hstmt: ", 0), 0u) << gVsOdbcErrorText;
  EXPECT_NE(gVsOdbcErrorText.find("no_such_table"), std::string::npos) << gVsOdbcErrorText;
  StatementDescriptor bad;
  bad.slot = 1000000;
  ODBC_describeError(bad);
  EXPECT_EQ(gVsOdbcErrorText.rfind("\n*** ERROR IN ODBC_describeError WHEN CALLING pODBC_stmtGetHstmt ***", 0), 0u);
}

TEST_P(Access, CommitKeepsAndRollbackUndoes) {
  Connect();
  ExecOk("CREATE TABLE qvd_probe (n INTEGER)");
  ASSERT_EQ(Exec("INSERT INTO qvd_probe VALUES (1)"), 0);
  ASSERT_EQ(ODBC_rollback(), 0);
  ASSERT_EQ(Exec("INSERT INTO qvd_probe VALUES (2)"), 0);
  ASSERT_EQ(ODBC_commit(), 0);
  ResultArray r;
  ASSERT_EQ(Exec("SELECT n FROM qvd_probe", &r), 0);
  ASSERT_EQ(r.UpperRow(), 1);
  EXPECT_EQ(r.Get(1, 1), "2");
}

TEST_P(Access, ValuesGoAsLiteralsAndDatesRoundTrip) {
  Connect();
  ExecOk("CREATE TABLE qvd_probe (name VARCHAR(30), n INTEGER, at TIMESTAMP)");
  StatementDescriptor ins;
  ResultArray r;
  int rc = ODBC_execSQLParams(ins, "INSERT INTO qvd_probe (name, n, at) VALUES (?, ?, ?)",
                              {"", "O'Brien'); DROP TABLE x; --*|*SQL_VARCHAR%|%30", "42*|*SQL_INTEGER%|%0",
                               "{ts '2024-01-02 03:04:05.00'}*|*SQL_TIMESTAMP%|%8"},
                              r);
  ODBC_describeError(ins);
  ASSERT_EQ(rc, 0) << gVsOdbcErrorText;
  ASSERT_EQ(ODBC_commit(), 0);
  EXPECT_EQ(ODBC_execSQLParams(ins, "INSERT INTO qvd_probe (n) VALUES (?)", {"", "4 OR 1=1*|*SQL_INTEGER"}, r), -1);
  StatementDescriptor sel;
  rc = ODBC_execSQLParams(sel, "SELECT name, n, at FROM qvd_probe WHERE at = ?",
                          {"", "{ts '2024-01-02 03:04:05.00'}*|*SQL_TIMESTAMP%|%8"}, r);
  ODBC_describeError(sel);
  ASSERT_EQ(rc, 0) << gVsOdbcErrorText;
  ASSERT_EQ(r.UpperRow(), 1);
  EXPECT_EQ(r.Get(1, 1), "O'Brien'); DROP TABLE x; --");
  EXPECT_EQ(r.Get(2, 1), "42");
  EXPECT_EQ(r.Get(3, 1).substr(0, 19), "2024-01-02 03:04:05");
}

// The binding path of the drivers that take bound parameters, run on these
// drivers by switching their profile to it.
// A value refused on the literal path is not lost in silence: the error
// text of the descriptor says which value and why.
TEST_P(Access, ARefusedValueIsInTheErrorText) {
  Connect();
  StatementDescriptor d;
  ResultArray r;
  EXPECT_EQ(ODBC_execSQLParams(d, "SELECT ? AS n", {"", "1; DROP TABLE t*|*SQL_INTEGER%|%0"}, r), -1);
  ODBC_describeError(d);
  EXPECT_NE(gVsOdbcErrorText.find("\n refused: The value '1; DROP TABLE t' of type SQL_INTEGER is not a number."),
            std::string::npos)
      << gVsOdbcErrorText;
  EXPECT_EQ(ODBC_execSQLParams(d, "SELECT ? AS n", {"", "12*|*SQL_INTEGER%|%0"}, r), 0);
  ODBC_describeError(d);
  EXPECT_EQ(gVsOdbcErrorText.find("refused"), std::string::npos);
}

// On the literal path a key longer than its length is looked up and
// compared whole, so it never finds the row of its first characters; a value
// longer than its column is stored whole where the database takes it and
// refused with the database's message where it does not, never cut.
TEST_P(Access, LiteralPathKeepsLongValuesWhole) {
  Connect();
  ASSERT_FALSE(gVbBindParams);
  ExecOk("CREATE TABLE qvd_probe (name CHAR(15), note VARCHAR(20))");
  ExecOk("INSERT INTO qvd_probe (name, note) VALUES ('CUSTOMER_MASTER', 'fifteen')");
  ASSERT_EQ(ODBC_commit(), 0);
  StatementDescriptor d;
  ResultArray r;
  const std::string key = "CUSTOMER_MASTER_2";  // 17 characters, its first 15 those of the row
  EXPECT_EQ(ODBC_execSQLParams(d, "SELECT note FROM qvd_probe WHERE name = ?", {"", key + "*|*SQL_CHAR%|%15"}, r), 100);
  EXPECT_EQ(ODBC_execSQLParams(d, "SELECT note FROM qvd_probe WHERE name = ?",
                               {"", "CUSTOMER_MASTER*|*SQL_CHAR%|%15"}, r),
            0);
  EXPECT_EQ(r.Get(1, 1), "fifteen");
  ASSERT_EQ(ODBC_rollback(), 0);
  const std::string note = "It's a note of 27 letters.";
  const int rc = ODBC_execSQLParams(d, "UPDATE qvd_probe SET note = ? WHERE name = ?",
                                    {"", note + "*|*SQL_VARCHAR%|%20", "CUSTOMER_MASTER*|*SQL_CHAR%|%15"}, r);
  if (IsPostgres()) {
    EXPECT_NE(rc, 0);
    ODBC_describeError(d);
    EXPECT_NE(gVsOdbcErrorText.find("too long"), std::string::npos) << gVsOdbcErrorText;
    ASSERT_EQ(ODBC_rollback(), 0);
  } else {
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(ODBC_commit(), 0);
  }
  ASSERT_EQ(ODBC_execSQLParams(d, "SELECT note FROM qvd_probe WHERE name = ?", {"", "CUSTOMER_MASTER*|*SQL_CHAR%|%15"},
                               r),
            0);
  EXPECT_EQ(r.Get(1, 1), IsPostgres() ? "fifteen" : note);
  ASSERT_EQ(ODBC_rollback(), 0);
}

TEST_P(Access, ADescriptorRunsTheTextItIsGiven) {
  Connect();
  ExecOk("CREATE TABLE qvd_probe (name VARCHAR(30), n INTEGER, amount NUMERIC(10,2), at TIMESTAMP)");
  const std::string insert = "INSERT INTO qvd_probe (name, n, amount, at) VALUES (?, ?, ?, ?)";
  const std::string select = "SELECT name, n FROM qvd_probe WHERE n >= ? ORDER BY n";
  struct Mode {
    const char* what;
    bool bind, bytes;
  } modes[] = {{"literals", false, false}, {"bound", true, false}, {"bound as bytes", true, true}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.what);
    gVbBindParams = m.bind;
    gVbBindAsBytes = m.bytes;
    StatementDescriptor d;
    ResultArray r;
    auto run = [&](const std::string& sql, const TextArray& values) {
      int rc = ODBC_execSQLParams(d, sql, values, r);
      ODBC_describeError(d);
      return rc == 0 || rc == 100 ? std::string() : sql + ": " + std::to_string(rc) + gVsOdbcErrorText;
    };
    auto names = [&] {
      std::string s;
      for (int i = 1; i <= r.UpperRow(); ++i) s += (i > 1 ? "," : "") + ResultColArr(r, "name")[i];
      return s;
    };
    const std::int64_t prepares = StmtPoolPrepareCount();
    ASSERT_EQ(run(insert, {"", "O'Brien and a longer name*|*SQL_VARCHAR%|%10", "42*|*SQL_INTEGER%|%0",
                           "12.50*|*SQL_INTEGER%|%2", "2024-01-02 03:04:05*|*SQL_TIMESTAMP%|%8"}),
              "");
    // The same text again: the prepared statement, with the new values.
    ASSERT_EQ(run(insert, {"", "second*|*SQL_VARCHAR%|%10", "7*|*SQL_INTEGER%|%0", "1*|*SQL_INTEGER%|%2",
                           "2024-01-03 00:00:00*|*SQL_TIMESTAMP%|%8"}),
              "");
    if (m.bind) EXPECT_TRUE(pODBC_stmtIsPrepared(d, insert));
    // Prepared once for both rows on a binding driver; the literal texts
    // are prepared row by row.
    EXPECT_EQ(StmtPoolPrepareCount() - prepares, m.bind ? 1 : 2);
    // Other texts on the same descriptor run as given.
    ASSERT_EQ(run(select, {"", "7*|*SQL_INTEGER%|%0"}), "");
    // Bound, the value is cut to the length of its parameter; written as a
    // literal it is kept whole (it fits its column).
    EXPECT_EQ(names(), m.bind ? "second,O'Brien an" : "second,O'Brien and a longer name");
    ASSERT_EQ(run("DELETE FROM qvd_probe WHERE n = ?", {"", "42*|*SQL_INTEGER%|%0"}), "");
    ASSERT_EQ(run(select, {"", "0*|*SQL_INTEGER%|%0"}), "");
    EXPECT_EQ(names(), "second");
    // A text run by the shared execute on the descriptor in between.
    std::string count = "SELECT COUNT(*) AS rows_left FROM qvd_probe";
    ASSERT_EQ(ODBC_execSQL(d, count, r), 0);
    ASSERT_EQ(run(select, {"", "0*|*SQL_INTEGER%|%0"}), "");
    EXPECT_EQ(names(), "second");
    // Then the text runs again on its own statement, whatever the shared
    // execute runs in between.
    StatementDescriptor other;
    ASSERT_EQ(ODBC_execSQL(other, count, r), 0);
    const std::int64_t before = StmtPoolPrepareCount();
    ASSERT_EQ(run(select, {"", "0*|*SQL_INTEGER%|%0"}), "");
    EXPECT_EQ(names(), "second");
    EXPECT_EQ(StmtPoolPrepareCount() - before, m.bind ? 0 : 1);
    ASSERT_EQ(ODBC_commit(), 0);
    ExecOk("DELETE FROM qvd_probe");
  }
  gVbBindParams = false;
  gVbBindAsBytes = false;
}

// A read in pages goes on from the cursor of the page before it: a full
// page leaves the cursor open, the next page of the same text and values
// fetches on from it without running the statement again, whatever runs on
// other statements in between; after a short page the next page finds no
// row without running it. A page that does not follow on from the one
// before, another value or another text runs the statement anew.
TEST_P(Access, PagedReadFetchesEveryRowOnce) {
  Connect();
  ExecOk("CREATE TABLE qvd_probe (name CHAR(15), n INTEGER)");
  ExecOk("INSERT INTO qvd_probe (name, n) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
         "WHERE i < 120) SELECT CASE WHEN i % 2 = 1 THEN 'ODD' ELSE 'EVEN' END, i FROM c");
  ASSERT_EQ(ODBC_commit(), 0);
  const std::string select = "SELECT n FROM qvd_probe WHERE name = ? ORDER BY n";
  for (const bool bind : {false, true}) {
    SCOPED_TRACE(bind ? "bound" : "literals");
    testing::BindParamsScope binding(bind);
    StatementDescriptor d, other;
    ResultArray r;
    auto page = [&](const std::string& name, int max, int skip) {
      ODBC_stmtSetMaxRows(d, max);
      ODBC_stmtSetSkipRows(d, skip);
      const int rc = ODBC_execSQLParamsPaged(d, select, {"", name + "*|*SQL_CHAR%|%15"}, r);
      if (rc == 100) return std::string("none");
      if (rc != 0) return std::to_string(rc);
      TextArray n = ResultColArr(r, "n");
      return n.size() <= 1 ? std::string("none") : n[1] + ".." + n.back();
    };
    auto runs = [&] { return StmtPoolExecuteCount(d); };
    struct Step {
      const char* name;
      int max, skip;
      const char* rows;
      int runs;  // runs of the statement so far
    } steps[] = {
        {"ODD", 25, 0, "1..49", 1},
        {"ODD", 25, 25, "51..99", 1},
        // A statement on another descriptor does not disturb the cursor.
        {"", 0, 0, "", 1},
        {"ODD", 25, 50, "101..119", 1},  // 10 rows: the cursor closes
        {"ODD", 25, 75, "none", 1},      // the rows ended with the page before
        {"ODD", 25, 100, "none", 2},     // not right after the short page: run again
        {"ODD", 20, 0, "1..39", 3},      // back to the start: run again
        {"ODD", 20, 30, "61..99", 3},    // 10 rows passed over on the cursor
        {"EVEN", 20, 40, "82..120", 4},  // another value: run again
        {"ODD", 10, 50, "101..119", 5},  // the cursor went to the other value
        {"ODD", 10, 60, "none", 5},      // ODD has 60 rows: the end
    };
    for (const Step& s : steps) {
      if (!*s.name) {
        std::string count = "SELECT COUNT(*) AS c FROM qvd_probe";
        ASSERT_EQ(ODBC_execSQL(other, count, r), 0);
        ASSERT_EQ(ODBC_execSQLParams(other, select, {"", "EVEN*|*SQL_CHAR%|%15"}, r), 0);
        continue;
      }
      EXPECT_EQ(page(s.name, s.max, s.skip), s.rows) << s.name << " " << s.skip;
      EXPECT_EQ(runs(), s.runs) << s.name << " " << s.skip;
    }
    ASSERT_EQ(ODBC_commit(), 0);
  }
}

// Every execute binds its parameters afresh: a parameter that cannot be
// bound (an unknown type word, a kind without a driver type) is unbound,
// never left with the binding of an earlier call on the same statement.
TEST_P(Access, EachExecuteBindsItsParametersAfresh) {
  Connect();
  testing::BindParamsScope binding(true);
  const std::string sql = "SELECT ? AS a, ? AS b";
  struct Call {
    std::vector<std::string> values;
    const char* result;  // "a|b"; nullptr: an unbound parameter, not the earlier value
  };
  struct Case {
    const char* what;
    std::vector<Call> calls;
  } cases[] = {
      {"bound twice",
       {{{"7*|*SQL_INTEGER%|%0", "x*|*SQL_CHAR%|%1"}, "7|x"}, {{"8*|*SQL_INTEGER%|%0", "y*|*SQL_CHAR%|%1"}, "8|y"}}},
      {"an unknown type word after a bound value",
       {{{"7*|*SQL_INTEGER%|%0", "x*|*SQL_CHAR%|%1"}, "7|x"}, {{"8*|*SQL_NOSUCHTYPE", "y*|*SQL_CHAR%|%1"}, nullptr}}},
      {"the second parameter unknown",
       {{{"7*|*SQL_INTEGER%|%0", "abc*|*SQL_VARCHAR%|%3"}, "7|abc"},
        {{"8*|*SQL_INTEGER%|%0", "9*|*SQL_BOGUS"}, nullptr},
        {{"9*|*SQL_INTEGER%|%0", "z*|*SQL_CHAR%|%1"}, "9|z"}}},
      {"a kind without a driver type",
       {{{"1.5*|*SQL_DOUBLE", "x*|*SQL_CHAR%|%1"}, "1.5|x"}, {{"*NO DOUBLE*", "2.5*|*SQL_DOUBLE"}, nullptr}}},
  };
  const int double_slot = gViTypeKind[WOLK_DOUBLE];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatementDescriptor d;
    for (const Call& call : c.calls) {
      TextArray values{""};
      for (const std::string& v : call.values) {
        if (v == "*NO DOUBLE*") {
          gViTypeKind[WOLK_DOUBLE] = 0;
          values.push_back("2.5*|*SQL_DOUBLE");
        } else {
          values.push_back(v);
        }
      }
      SCOPED_TRACE(values[1] + ", " + values[2]);
      ResultArray r;
      const int rc = ODBC_execSQLParams(d, sql, values, r);
      gViTypeKind[WOLK_DOUBLE] = double_slot;
      const std::string a(r.Get(1, 1)), b(r.Get(2, 1));
      if (call.result) {
        ODBC_describeError(d);
        ASSERT_EQ(rc, 0) << gVsOdbcErrorText;
        EXPECT_EQ(a + "|" + b, call.result);
      } else if (rc == 0) {
        // A driver that takes an unbound parameter as NULL.
        EXPECT_TRUE(a.empty() || b.empty()) << a << "|" << b;
      }
      ODBC_rollback();
    }
  }
}

// A text holding the separator of a bound value, or ending in part of it,
// reaches the database whole on the bound path and on the literal path.
TEST_P(Access, ATextHoldingTheValueSeparatorIsStoredWhole) {
  Connect();
  ExecOk("CREATE TABLE qvd_probe (name VARCHAR(30), n INTEGER)");
  const std::vector<std::string> texts = {"Stop *|* go", "Price *|", "*|*", "a*|*b*|*c"};
  for (bool bound : {true, false}) {
    testing::BindParamsScope binding(bound);
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(bound ? "bound: " : "literal: ") + text);
      StatementDescriptor ins;
      ResultArray r;
      const std::string length = std::to_string(text.size());
      int rc = ODBC_execSQLParams(ins, "INSERT INTO qvd_probe (name, n) VALUES (?, ?)",
                                  {"", text + "*|*SQL_VARCHAR%|%" + length, "5*|*SQL_INTEGER%|%0"}, r);
      ODBC_describeError(ins);
      ASSERT_EQ(rc, 0) << gVsOdbcErrorText;
      StatementDescriptor sel;
      rc = ODBC_execSQLParams(sel, "SELECT name, n FROM qvd_probe WHERE name = ?",
                              {"", text + "*|*SQL_VARCHAR%|%" + length}, r);
      ODBC_describeError(sel);
      ASSERT_EQ(rc, 0) << gVsOdbcErrorText;
      ASSERT_EQ(r.UpperRow(), 1);
      EXPECT_EQ(r.Get(1, 1), text);
      EXPECT_EQ(r.Get(2, 1), "5");
      ODBC_rollback();
    }
  }
}

TEST_P(Access, BindsEachValueWithTheTypeSizeAndDecimalsOfItsKind) {
  Connect();
  const std::string trace = (tmp / "trace.log").string();
  ASSERT_TRUE(TraceCalls(trace));
  testing::BindParamsScope binding(true);
  // A type table with one type of each kind.
  FillTypeTable({TypeRow("char", "1", "255"), TypeRow("varchar", "12", "255"), TypeRow("text", "-1", "65536"),
                 TypeRow("integer", "4", "10"), TypeRow("smallint", "5", "5"), TypeRow("bigint", "-5", "19"),
                 TypeRow("real", "7", "7"), TypeRow("double", "8", "15"), TypeRow("timestamp", "11", "26"),
                 TypeRow("numeric", "2", "18")});
  const std::string long_text(300, 'x');
  // 200 characters of two bytes each: a text of 200 characters, within the
  // 255 of the char type.
  std::string wide_text;
  for (int i = 0; i < 200; ++i) wide_text += "\xc3\xa9";
  struct Case {
    const char* what;
    std::string value;
    const char* driver_kind;
    bool bytes;
    const char* bound;  // SQL type/column size/decimals/buffer length
  } cases[] = {
      {"a text without separators", "abc", "", false, "1/3/0/3"},
      {"a text cut to its length", "abcdef*|*SQL_VARCHAR%|%3", "", false, "12/3/0/3"},
      {"a length above 32000", "x*|*SQL_CHAR%|%40000", "", false, "1/32000/0/1"},
      {"a long text", long_text + "*|*SQL_VARCHAR%|%300", "", false, "-1/300/0/300"},
      {"a text of fewer characters than the type holds, in more bytes", wide_text + "*|*SQL_CHAR%|%200", "", false,
       "1/200/0/400"},
      {"a text of two-byte characters without separators", wide_text, "", false, "1/200/0/400"},
      {"a text of two-byte characters without a length", wide_text + "*|*SQL_VARCHAR", "", false, "12/200/0/400"},
      {"a whole number", "42*|*SQL_INTEGER%|%0", "", false, "4/10/0/2"},
      {"a number with 2 decimals", "12.50*|*SQL_INTEGER%|%2", "", false, "2/18/2/5"},
      {"a small whole number", "7*|*SQL_SMALLINT%|%0", "", false, "5/5/0/1"},
      {"a small number of the value's length in decimals", "7*|*SQL_SMALLINT", "", false, "2/18/1/1"},
      {"a big whole number", "7*|*SQL_BIGINT%|%0", "", false, "-5/20/0/1"},
      {"a real", "1.5*|*SQL_REAL", "", false, "7/7/0/3"},
      {"a double", "1.5*|*SQL_DOUBLE", "", false, "8/15/0/3"},
      {"a timestamp", "2024-01-02 03:04:05*|*SQL_TIMESTAMP%|%8", "", false, "11/22/2/19"},
      {"a short text on Oracle, padded", "abc*|*SQL_CHAR%|%10", "ODBCdrvOracle", false, "1/10/0/10"},
      {"a timestamp on Rdb, as bytes", "2024-01-02 03:04:05*|*SQL_TIMESTAMP%|%8", "", true, "1/8/0/19"},
      {"a number on Rdb, as bytes", "12.50*|*SQL_INTEGER%|%2", "", true, "1/2/0/5"},
  };
  const std::string kind = gVsDriverKind;
  for (const Case& c : cases) {
    gVsDriverKind = c.driver_kind;
    gVbBindAsBytes = c.bytes;
    StatementDescriptor d;
    ResultArray r;
    ODBC_execSQLParams(d, "SELECT ? AS a", {"", c.value}, r);
    ODBC_rollback();
  }
  gVsDriverKind = kind;
  gVbBindAsBytes = false;
  Disconnect();
  const std::vector<std::string> bound = TracedBindings(trace);
  ASSERT_EQ(bound.size(), std::size(cases));
  for (std::size_t i = 0; i < bound.size(); ++i) EXPECT_EQ(bound[i], cases[i].bound) << cases[i].what;
}

TEST_P(Access, StatementPoolKeepsOneEntryPerDescriptor) {
  Connect();
  StatementDescriptor fresh;
  SQLHSTMT h = reinterpret_cast<SQLHSTMT>(1);
  EXPECT_EQ(pODBC_stmtGetHstmt(fresh, h), 0);
  EXPECT_TRUE(h == SQL_NULL_HSTMT);
  ASSERT_EQ(pODBC_stmtAllocHstmt(fresh, h), 0);
  const std::int32_t slot = fresh.slot;
  const std::int32_t count = StmtPoolCount();
  EXPECT_EQ(pODBC_stmtFreeHstmt(slot), 0);
  EXPECT_EQ(pODBC_stmtFreeHstmt(slot), 0);  // already free: no driver call
  ASSERT_EQ(pODBC_stmtAllocHstmt(fresh, h), 0);
  EXPECT_EQ(fresh.slot, slot);
  EXPECT_EQ(StmtPoolCount(), count);
  StatementDescriptor beyond;
  beyond.slot = count + 1;
  EXPECT_EQ(pODBC_stmtGetHstmt(beyond, h), -1);
  EXPECT_EQ(pODBC_stmtFreeHstmt(0), -1);

  // The pool grows by 100 entries when it is full. It starts with 50 and
  // never shrinks, so an earlier case of this program may have grown it.
  const std::int32_t capacity = StmtPoolCapacity();
  EXPECT_EQ((capacity - 50) % 100, 0) << capacity;
  std::vector<StatementDescriptor> many(static_cast<std::size_t>(capacity + 1 - StmtPoolCount()));
  for (auto& d : many) ASSERT_EQ(pODBC_stmtAllocHstmt(d, h), 0);
  EXPECT_EQ(StmtPoolCount(), capacity + 1);
  EXPECT_EQ(StmtPoolCapacity(), capacity + 100);
  EXPECT_EQ(ODBC_freeAllStmts(record), 0);
  EXPECT_EQ(pODBC_stmtGetHstmt(many.back(), h), 0);
  EXPECT_TRUE(h == SQL_NULL_HSTMT);
}

TEST_P(Access, DisconnectAndConnectAgain) {
  Connect();
  ExecOk("CREATE TABLE qvd_probe (n INTEGER)");
  // A disconnect lets the windows' pending events run once: a timer that
  // is due fires during it, with the connection already closed.
  platform::ManualClock clock;
  platform::ScopedClock use(&clock);
  platform::forms::Form window("probe_window");
  platform::forms::Timer timer{&window, "probe_timer"};
  int fired = 0;
  bool closed_when_fired = false;
  timer.TimerEvent += [&] {
    ++fired;
    SQLHSTMT probe = SQL_NULL_HSTMT;
    closed_when_fired = SQLAllocStmt(record.hdbc, &probe) != SQL_SUCCESS;
    if (!closed_when_fired) SQLFreeStmt(probe, SQL_DROP);
  };
  timer.SetInterval(100);
  clock.Advance(std::chrono::milliseconds(150));
  EXPECT_EQ(fired, 0);
  ASSERT_EQ(ODBC_disconnect(record), 0);
  timer.SetEnabled(false);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(closed_when_fired);
  connected = false;
  Connect();
  ResultArray r;
  EXPECT_EQ(Exec("SELECT n FROM qvd_probe", &r), 100);
}

TEST(AccessFailures, UnknownDataSourceFailsWithTheDriverManagersErrors) {
  platform::testing::OdbcTestEnv env;
  ConnectionRecord rec;
  std::string u, p;
  EXPECT_LT(ODBC_connect(rec, "NO_SUCH_SOURCE", u, p), 0);
  StatementDescriptor none;
  ODBC_describeError(none);
  EXPECT_NE(gVsOdbcErrorText.find(" hdbc: IM002"), std::string::npos) << gVsOdbcErrorText;
}

// An empty data source and a design database file that does not exist are
// refused before the driver is asked: nothing is created, neither a file
// named after the connect string nor an empty database at a mistyped path.
TEST(AccessFailures, EmptyOrMissingFileDataSourceIsRefusedAndCreatesNothing) {
  platform::testing::OdbcTestEnv env;
  platform::testing::TempDir dir;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  struct Case {
    std::string data_source;
    std::string text;
  };
  const Case cases[] = {
      {"", "No data source is given for the design database."},
      {"  ", "No data source is given for the design database."},
      {(dir.path() / "MISSING.MDB").string(), "does not exist"},
      {"C:\\NOWHERE\\KIVROD.MDB", "does not exist"},
  };
  for (const Case& c : cases) {
    ConnectionRecord rec;
    std::string u = "admin", p = "secret";
    EXPECT_LT(ODBC_connect(rec, c.data_source, u, p), 0) << c.data_source;
    EXPECT_EQ(gVsConnectResult, "CONNERROR");
    ODBC_describeError(StatementDescriptor{});
    EXPECT_NE(gVsOdbcErrorText.find(c.text), std::string::npos) << gVsOdbcErrorText;
    EXPECT_EQ(gVsOdbcErrorText.find("secret"), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  std::filesystem::current_path(cwd);
  // An existing file still connects, found without regard to case, and the
  // refusal of the earlier call is not reported again.
  const auto db = dir.path() / "design.db";
  { std::ofstream(db).flush(); }
  ConnectionRecord rec;
  std::string u, p;
  ASSERT_EQ(ODBC_connect(rec, (dir.path() / "DESIGN.DB").string(), u, p), 0) << ODBC_getErrorText();
  EXPECT_TRUE(gVsConnectRefusal.empty());
  ODBC_disconnect(rec);
}

TEST(AccessFailures, CancelledPromptGivesQuit) {
  platform::testing::OdbcTestEnv env;
  ConnectionRecord rec;
  std::string u = "AUTO", p = "AUTO";
  SetLoginPrompt(nullptr);
  EXPECT_EQ(ODBC_connect(rec, "ANY", u, p), 100);
  EXPECT_EQ(u, "");
  EXPECT_EQ(p, "");
  EXPECT_EQ(gVsConnectResult, "QUIT");
}

TEST(AccessFailures, LoginWindowAsksForUserAndPassword) {
  platform::testing::OdbcTestEnv env;
  platform::testing::TempDir dir;
  env.AddSqliteDataSource("PROMPTED", dir / "p.db");
  SetLoginPrompt(nullptr);
  platform::forms::ResetRuntime();
  OdbcLoginForm& form = LoginForm();
  // The connect of `source` with the prompt, while `user` works the window.
  auto prompted_connect = [](platform::forms::ScriptedUser& user, ConnectionRecord& rec, const std::string& source) {
    std::string u = "AUTO", p = "AUTO";
    int rc = -99;
    user.Run([&] { rc = ODBC_connect(rec, source, u, p); });
    return rc;
  };
  {
    platform::forms::ScriptedUser user{platform::forms::kManualClock};
    user.Check([&] { EXPECT_EQ(form.txt_dsn.Text(), "PROMPTED"); })
        .Click(form.txt_uid)
        .Type("admin")
        .Click(form.txt_pwd)
        .Type("secret")
        .Click(form.com_ok);
    ConnectionRecord rec;
    const int rc = prompted_connect(user, rec, "PROMPTED");
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(gVsDataSource, "PROMPTED");
    EXPECT_EQ(gVsDbPassword, "secret");
    EXPECT_EQ(form.txt_pwd.Text(), "");
    ODBC_disconnect(rec);
  }
  {
    platform::forms::ScriptedUser user{platform::forms::kManualClock};
    user.Click(form.com_cancel);
    ConnectionRecord rec;
    const int rc = prompted_connect(user, rec, "PROMPTED");
    EXPECT_EQ(rc, 100);
    EXPECT_EQ(gVsConnectResult, "QUIT");
  }
  {
    // A design database file as the data source: the window offers it, and
    // OK with a user connects to that file.
    const std::string file = (dir.path() / "design.db").string();
    { std::ofstream(file).flush(); }
    gVsDbName.clear();
    platform::forms::ScriptedUser user{platform::forms::kManualClock};
    user.Check([&] { EXPECT_EQ(form.txt_dsn.Text(), file); })
        .Click(form.txt_uid)
        .Type("admin")
        .Click(form.com_ok);
    ConnectionRecord rec;
    const int rc = prompted_connect(user, rec, file);
    ASSERT_EQ(rc, 0) << ODBC_getErrorText();
    EXPECT_EQ(gVsDataSource, file);
    ODBC_disconnect(rec);
  }
}

// Asked for another database than the dataset's, the login window offers
// none, and names a database file that is not there; asked for a database
// that may be new, it makes that file when the person agrees.
TEST(AccessFailures, LoginWindowForAnotherDatabase) {
  platform::testing::OdbcTestEnv env;
  platform::testing::TempDir dir;
  SetLoginPrompt(nullptr);
  platform::forms::ResetRuntime();
  OdbcLoginForm& form = LoginForm();
  const std::string design = (dir.path() / "design.db").string();
  ASSERT_EQ(CreateDesignDatabaseFile(design), "");
  const std::string missing = (dir.path() / "missing.db").string();
  const std::string fresh = (dir.path() / "fresh.db").string();
  gVsDbName.clear();
  struct Case {
    const char* what;
    PromptFor prompt;
    std::string file;  // typed as the data source
    std::vector<std::pair<int, std::string>> answers;  // to the boxes, in order
    int rc;
    bool made;  // the file is there afterwards
  };
  const Case cases[] = {
      {"another database, there", PromptFor::kOtherDatabase, design, {}, 0, true},
      {"another database, not there", PromptFor::kOtherDatabase, missing,
       {{platform::forms::vbOK, "The database file " + missing + " does not exist."}}, 100, false},
      {"a new one, declined", PromptFor::kNewOrOtherDatabase, fresh,
       {{platform::forms::vbNo, "The database file " + fresh + " does not exist.\r\nCreate a new database file?"}}, 100,
       false},
      {"a new one, made", PromptFor::kNewOrOtherDatabase, fresh,
       {{platform::forms::vbYes, "The database file " + fresh + " does not exist.\r\nCreate a new database file?"}}, 0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PromptForScope scope(c.prompt);
    platform::forms::ScriptedUser user{platform::forms::kManualClock};
    // Nothing is offered, and the person starts at the data source.
    user.Check([&] {
      EXPECT_EQ(form.txt_dsn.Text(), "");
      EXPECT_EQ(platform::forms::ActiveControl(), &form.txt_dsn);
    });
    user.Type(c.file).Click(form.txt_uid).Type("admin").Click(form.com_ok);
    for (const auto& [answer, prompt] : c.answers) user.Answer(answer, prompt);
    // Still in the window after a box: the person gives up.
    if (!c.answers.empty() && c.rc != 0) user.Click(form.com_cancel);
    ConnectionRecord rec;
    std::string u = "AUTO", p = "AUTO";
    int rc = -99;
    user.Run([&] { rc = ODBC_connect(rec, design, u, p); });
    EXPECT_EQ(rc, c.rc) << ODBC_getErrorText();
    EXPECT_EQ(std::filesystem::exists(c.file), c.made);
    if (rc == 0) {
      EXPECT_EQ(gVsDataSource, c.file);
      ODBC_disconnect(rec);
    }
  }
  EXPECT_EQ(PromptingFor(), PromptFor::kDesignDatabase);
}

// What the login window gives back: its data source and login, then every
// other key of the string that it was given, values between braces whole.
TEST(LoginWindowString, KeepsTheKeysTheWindowDoesNotSet) {
  EXPECT_EQ(ConnectStringPairs("DSN=a;;UID=u;x;PWD={p;w}}d};DATABASE= b "),
            (std::vector<std::pair<std::string, std::string>>{
                {"DSN", "a"}, {"UID", "u"}, {"PWD", "{p;w}}d}"}, {"DATABASE", " b "}}));
  struct Case {
    const char *completed, *given, *sent;
  };
  const Case cases[] = {
      {"DSN=ONE;UID=u;PWD=p", "DSN=ANY;DATABASE=sales", "DSN=ONE;UID=u;PWD=p;DATABASE=sales"},
      {"DSN=ONE;UID=u;PWD=p", "DSN=ANY;UID=old;PWD=old;database={a;b}", "DSN=ONE;UID=u;PWD=p;database={a;b}"},
      {"DSN=ONE;UID=u;PWD=p", "DSN=ANY;", "DSN=ONE;UID=u;PWD=p"},
      {"DSN=ONE;UID=u;PWD=p", "", "DSN=ONE;UID=u;PWD=p"},
      // A design database file sets its own database; no data source name
      // of the given string goes with it.
      {"Driver=SQLite3;Database=/d/x.db;NoCreat=1;UID=;PWD=", "DSN=ANY;DATABASE=sales;Timeout=5",
       "Driver=SQLite3;Database=/d/x.db;NoCreat=1;UID=;PWD=;Timeout=5"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithKeptKeys(c.completed, c.given), c.sent) << c.given;
}

// A prompted sign-in: the window is owned by the window that asked for it
// and shown without the hourglass; the database named at the sign-in is the
// one opened; a completed string without a data source name leaves the
// data source as it was.
TEST(AccessFailures, PromptedSignInOpensTheDatabaseItNames) {
  platform::testing::OdbcTestEnv env;
  platform::testing::TempDir dir;
  env.AddSqliteDataSource("SIGN_IN", dir / "p.db");
  const std::string other = (dir.path() / "other.db").string();
  ASSERT_EQ(CreateDesignDatabaseFile(other), "");
  {
    ConnectionRecord rec;
    std::string u, p;
    ASSERT_EQ(ODBC_connect(rec, other, u, p), 0) << ODBC_getErrorText();
    StatementDescriptor d;
    ResultArray r;
    std::string create = "CREATE TABLE qvd_only_other (n INTEGER)";
    ASSERT_EQ(ODBC_execSQL(d, create, r), 0);
    ASSERT_EQ(ODBC_commit(), 0);
    ODBC_disconnect(rec);
  }
  SetLoginPrompt(nullptr);
  platform::forms::ResetRuntime();
  OdbcLoginForm& form = LoginForm();
  platform::forms::Form asking("sign_in");
  gVoPromptParent = &asking;
  gVsDbName = other;
  gVsDataSource = "SIGN_IN";
  platform::forms::Screen().SetMousePointer(platform::forms::vbHourglass);
  platform::forms::ScriptedUser user{platform::forms::kManualClock};
  user.Check([&] {
        EXPECT_EQ(form.OwnerForm(), &asking);
        EXPECT_EQ(platform::forms::Screen().MousePointer(), platform::forms::vbDefault);
        EXPECT_EQ(form.txt_dsn.Text(), "SIGN_IN");
      })
      .Click(form.txt_uid)
      .Type("admin")
      .Click(form.com_ok);
  ConnectionRecord rec;
  std::string u = "AUTO", p = "AUTO";
  int rc = -99;
  user.Run([&] { rc = ODBC_connect(rec, "SIGN_IN", u, p); });
  ASSERT_EQ(rc, 0) << ODBC_getErrorText();
  EXPECT_EQ(form.OwnerForm(), nullptr);
  EXPECT_EQ(gVsDataSource, "SIGN_IN");
  StatementDescriptor d;
  ResultArray r;
  std::string count = "SELECT COUNT(*) FROM qvd_only_other";
  EXPECT_EQ(ODBC_execSQL(d, count, r), 0) << ODBC_getErrorText();
  ODBC_rollback();
  ODBC_disconnect(rec);
  gVsDbName.clear();
  gVoPromptParent = nullptr;

  SetLoginPrompt([](const std::string&) -> std::optional<std::string> {
    return std::string("Driver=SQLite3;Database=:memory:");
  });
  u = p = "AUTO";
  ASSERT_EQ(ODBC_connect(rec, "SIGN_IN", u, p), 0) << ODBC_getErrorText();
  SetLoginPrompt(nullptr);
  EXPECT_EQ(gVsDataSource, "SIGN_IN");
  ODBC_disconnect(rec);
}

TEST(AccessFailures, PromptedLoginReadsBackTheCompletedString) {
  platform::testing::OdbcTestEnv env;
  platform::testing::TempDir dir;
  // A name of its own: the driver manager keeps what it read of the data
  // sources of the earlier cases.
  env.AddSqliteDataSource("READ_BACK", dir / "p.db");
  SetLoginPrompt([](const std::string& cs) -> std::optional<std::string> {
    EXPECT_EQ(cs, "DSN=ANY;");
    return std::string("DSN=READ_BACK;UID=admin;PWD=secret");
  });
  gVsDbUser = "before";
  ConnectionRecord rec;
  std::string u = "AUTO", p = "AUTO";
  ASSERT_EQ(ODBC_connect(rec, "ANY", u, p), 0) << ODBC_getErrorText();
  SetLoginPrompt(nullptr);
  EXPECT_EQ(gVsDataSource, "READ_BACK") << gVsDataSourceText;
  EXPECT_EQ(gVsDbUser, "before");  // this driver leaves UID out of the completed string
  EXPECT_EQ(gVsDbPassword, "secret");
  ODBC_disconnect(rec);
}

TEST(AccessFailures, DataSourcesAreEnumeratedUntilTheNameComesBackEmpty) {
  platform::testing::OdbcTestEnv env;
  platform::testing::TempDir dir;
  env.AddSqliteDataSource("DESIGN_ONE", dir / "one.db");
  env.AddSqliteDataSource("DESIGN_TWO", dir / "two.db");
  ConnectionRecord rec;
  std::string u, p;
  ASSERT_EQ(ODBC_connect(rec, "DESIGN_ONE", u, p), 0);
  std::vector<std::string> names;
  std::string name, description;
  for (ODBC_nextDataSource(2, name, description); !name.empty() && names.size() < 100;
       ODBC_nextDataSource(1, name, description))
    names.push_back(name + ", " + description);
  EXPECT_EQ(names, (std::vector<std::string>{"DESIGN_ONE, SQLite3", "DESIGN_TWO, SQLite3"}));
  // A second connection record made current and back.
  ConnectionRecord other = rec;
  other.block_fetch = !rec.block_fetch;
  ODBC_setCurrentConnection(other);
  EXPECT_EQ(gVbExtendedFetch, other.block_fetch);
  ODBC_setCurrentConnection(rec);
  EXPECT_EQ(ODBC_disconnect(rec), 0);
}

INSTANTIATE_TEST_SUITE_P(Dbms, Access, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres), testing::DbmsName);

}  // namespace
}  // namespace design
