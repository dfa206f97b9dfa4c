// A connection of a process test's own to the databases that saphen
// changed, to look at what it stored.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

#include "platform/base/text.h"

namespace saphen_testing {

// A connection of the test's own (autocommit) to a connect string.
class Odbc {
 public:
  explicit Odbc(const std::string& connect) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    std::string cs = connect;
    SQLCHAR out[1024];
    SQLSMALLINT len = 0;
    ok_ = SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, out,
                                         sizeof out, &len, SQL_DRIVER_NOPROMPT));
  }
  ~Odbc() {
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  bool ok() const { return ok_; }
  bool Exec(const std::string& sql) {
    SQLHSTMT h = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h);
    std::string text = sql;
    const SQLRETURN rc = SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
  }
  // The first column of every row of a query, or of a catalog call.
  std::vector<std::string> Column(const std::string& sql, int column = 1) {
    return Rows([&](SQLHSTMT h) {
      std::string text = sql;
      return SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    }, column);
  }
  std::vector<std::string> Tables(const std::string& type) {
    return Rows([&](SQLHSTMT h) {
      std::string t = type;
      return SQLTables(h, nullptr, 0, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(t.data()), SQL_NTS);
    }, 3);
  }
  // Every row of a query, its values joined by "|".
  std::vector<std::string> AllRows(const std::string& sql) {
    std::vector<std::string> out;
    SQLHSTMT h = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h);
    std::string text = sql;
    if (SQL_SUCCEEDED(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
      SQLSMALLINT cols = 0;
      SQLNumResultCols(h, &cols);
      while (SQL_SUCCEEDED(SQLFetch(h))) {
        std::string row;
        for (SQLSMALLINT c = 1; c <= cols; ++c) {
          char buf[1024] = {0};
          SQLLEN len = 0;
          SQLGetData(h, c, SQL_C_CHAR, buf, sizeof buf, &len);
          row += (len == SQL_NULL_DATA ? std::string("<null>") : platform::Trim(buf)) + "|";
        }
        out.push_back(row);
      }
    } else {
      out.push_back("<query failed>");
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return out;
  }
  // column name, type name of a table's columns.
  std::vector<std::string> Columns(const std::string& table) {
    std::vector<std::string> names = Rows([&](SQLHSTMT h) {
      std::string t = table;
      return SQLColumns(h, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(t.data()), SQL_NTS, nullptr, 0);
    }, 4);
    return names;
  }
  std::vector<std::string> PrimaryKey(const std::string& table) {
    return Rows([&](SQLHSTMT h) {
      std::string t = table;
      return SQLPrimaryKeys(h, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(t.data()), SQL_NTS);
    }, 4);
  }
  // The referenced tables of a table's foreign keys.
  std::vector<std::string> ForeignKeyTargets(const std::string& table) {
    return Rows([&](SQLHSTMT h) {
      std::string t = table;
      return SQLForeignKeys(h, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                            reinterpret_cast<SQLCHAR*>(t.data()), SQL_NTS);
    }, 3);
  }

 private:
  template <class F>
  std::vector<std::string> Rows(F run, int column) {
    std::vector<std::string> out;
    SQLHSTMT h = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h);
    if (SQL_SUCCEEDED(run(h))) {
      while (SQL_SUCCEEDED(SQLFetch(h))) {
        char buf[512] = {0};
        SQLLEN len = 0;
        SQLGetData(h, column, SQL_C_CHAR, buf, sizeof buf, &len);
        out.push_back(len == SQL_NULL_DATA ? "" : platform::Trim(buf));
      }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return out;
  }
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool ok_ = false;
};

}  // namespace saphen_testing
