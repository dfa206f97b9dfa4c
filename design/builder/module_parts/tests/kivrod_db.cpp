#include "design/builder/module_parts/tests/kivrod_db.h"

#include <cstdlib>
#include <filesystem>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/utility/shell/design_db_load.h"
#include "platform/base/text.h"

namespace module_parts::testing {

namespace fs = std::filesystem;

OtherUser::OtherUser(const std::string& data_source, const std::string& user, const std::string& password) {
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
  std::string cs = design::BuildConnectString(data_source, user, password, false);
  SQLCHAR out[1024];
  SQLSMALLINT len = 0;
  SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, out, sizeof out,
                                  &len, SQL_DRIVER_NOPROMPT);
  EXPECT_TRUE(SQL_SUCCEEDED(rc)) << cs;
}

OtherUser::~OtherUser() {
  SQLDisconnect(dbc_);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

bool OtherUser::Exec(const std::string& sql) {
  SQLHSTMT h = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h);
  std::string text = sql;
  SQLRETURN rc = SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
}

void KivrodDb::SetUp() {
  DbTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  const char* root = std::getenv("PRAVIK_SOURCE_DIR");
  const fs::path dsetinfo = fs::path(root && *root ? root : PRAVIK_SOURCE_DIR) / "design" / "templates" / "DSETINFO";
  ASSERT_EQ(utility::LoadDesignDatabase(dsetinfo / "KIVROD", data_source, IsPostgres() ? user : "admin", password),
            "");
  Connect();
  appservices::gVsMiddleware = "ODBC";
  appservices::gVsCurrModule = "CUSTMAS";
  appservices::gVsCurrBuildBlock = "M_TAB";
  appservices::gVsReadIntoCurr = "N";
}

void KivrodDb::TearDown() {
  appservices::gVsCurrModule.clear();
  DbTest::TearDown();
}

std::vector<std::string> KivrodDb::Column(const std::string& sql) {
  design::ResultArray r;
  const int rc = Exec(sql, &r);
  design::ODBC_commit();
  std::vector<std::string> out;
  if (rc != 0) return out;
  for (int row = 1; row <= r.UpperRow(); ++row) out.push_back(platform::Trim(r.Str(1, row)));
  return out;
}

}  // namespace module_parts::testing
