// The ODBC test environment: unixODBC finds the SQLite driver through the
// temporary odbcinst.ini, and a round trip with bound parameters works.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <string>

#include "platform/testing/testing.h"

namespace {

using platform::testing::OdbcTestEnv;
using platform::testing::TempDir;

std::string Diag(SQLSMALLINT type, SQLHANDLE h) {
  SQLCHAR state[6] = {0}, text[512] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  if (SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &len) == SQL_SUCCESS)
    return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
  return "(no diagnostics)";
}

struct Conn {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  ~Conn() {
    if (dbc != SQL_NULL_HDBC) {
      SQLDisconnect(dbc);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
  SQLRETURN Open(const std::string& cs) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    SQLCHAR out[1024];
    SQLSMALLINT outlen = 0;
    return SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, out, sizeof out, &outlen,
                            SQL_DRIVER_NOPROMPT);
  }
};

TEST(OdbcTestEnv, PointsUnixOdbcAtATemporaryFolderAndRestoresIt) {
  const char* before = std::getenv("ODBCSYSINI");
  std::string before_s = before ? before : "<unset>";
  {
    OdbcTestEnv env;
    ASSERT_STREQ(std::getenv("ODBCSYSINI"), env.dir().c_str());
    ASSERT_STREQ(std::getenv("ODBCINI"), env.odbc_ini().c_str());
    EXPECT_TRUE(std::filesystem::exists(env.odbcinst_ini()));
  }
  const char* after = std::getenv("ODBCSYSINI");
  EXPECT_EQ(before_s, after ? after : "<unset>");
}

TEST(OdbcTestEnv, SqliteRoundTripWithBoundParametersThroughADataSource) {
  OdbcTestEnv env;
  TempDir dir;
  auto db = dir / "design.db";
  env.AddSqliteDataSource("DESIGN_TEST", db);

  Conn c;
  SQLRETURN rc = c.Open("DSN=DESIGN_TEST;");
  ASSERT_TRUE(SQL_SUCCEEDED(rc)) << Diag(SQL_HANDLE_DBC, c.dbc);

  SQLHSTMT st;
  ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, c.dbc, &st)));
  rc = SQLExecDirect(st, (SQLCHAR*)"CREATE TABLE qvd_probe (name VARCHAR(32) PRIMARY KEY, n INTEGER)", SQL_NTS);
  ASSERT_TRUE(SQL_SUCCEEDED(rc)) << Diag(SQL_HANDLE_STMT, st);
  SQLFreeStmt(st, SQL_CLOSE);

  rc = SQLPrepare(st, (SQLCHAR*)"INSERT INTO qvd_probe (name, n) VALUES (?, ?)", SQL_NTS);
  ASSERT_TRUE(SQL_SUCCEEDED(rc)) << Diag(SQL_HANDLE_STMT, st);
  char name[33] = "O'Brien; DROP TABLE qvd_probe";
  SQLLEN name_len = SQL_NTS;
  SQLINTEGER n = 42;
  SQLLEN n_len = 0;
  SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 32, 0, name, sizeof name, &name_len);
  SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &n, 0, &n_len);
  rc = SQLExecute(st);
  ASSERT_TRUE(SQL_SUCCEEDED(rc)) << Diag(SQL_HANDLE_STMT, st);
  SQLFreeStmt(st, SQL_CLOSE);
  SQLFreeStmt(st, SQL_RESET_PARAMS);

  rc = SQLPrepare(st, (SQLCHAR*)"SELECT name, n FROM qvd_probe WHERE n = ?", SQL_NTS);
  ASSERT_TRUE(SQL_SUCCEEDED(rc)) << Diag(SQL_HANDLE_STMT, st);
  SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &n, 0, &n_len);
  ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(st))) << Diag(SQL_HANDLE_STMT, st);
  ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(st)));
  char got[64] = {0};
  SQLLEN got_len = 0;
  SQLINTEGER got_n = 0;
  SQLGetData(st, 1, SQL_C_CHAR, got, sizeof got, &got_len);
  SQLGetData(st, 2, SQL_C_SLONG, &got_n, 0, nullptr);
  EXPECT_STREQ(got, "O'Brien; DROP TABLE qvd_probe");
  EXPECT_EQ(got_n, 42);
  EXPECT_EQ(SQLFetch(st), SQL_NO_DATA);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
}

TEST(OdbcTestEnv, SqliteFileConnectsWithoutADataSource) {
  OdbcTestEnv env;
  TempDir dir;
  Conn c;
  SQLRETURN rc = c.Open(OdbcTestEnv::SqliteConnectionString(dir / "plain.db"));
  ASSERT_TRUE(SQL_SUCCEEDED(rc)) << Diag(SQL_HANDLE_DBC, c.dbc);
  SQLCHAR dbms[64] = {0};
  SQLSMALLINT len = 0;
  SQLGetInfo(c.dbc, SQL_DBMS_NAME, dbms, sizeof dbms, &len);
  EXPECT_STREQ(reinterpret_cast<char*>(dbms), "SQLite");
}

TEST(OdbcTestEnv, UnknownDataSourceFailsToConnect) {
  OdbcTestEnv env;
  Conn c;
  EXPECT_FALSE(SQL_SUCCEEDED(c.Open("DSN=NO_SUCH_SOURCE;")));
}

}  // namespace
