#include "design/builder/module_parts/tests/kivrod_db.h"

#include <cstdlib>
#include <filesystem>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/utility/shell/design_db_load.h"
#include "platform/base/text.h"

#include "platform/testing/testing.h"

namespace module_parts::testing {

namespace fs = std::filesystem;

namespace {

// The driver manager reads the folder of its driver list from the
// environment once per process and keeps it, and it forgets the list's
// contents after half a minute: each test's own ODBC folder is gone by
// then. One folder that lives as long as the program, shown to the driver
// manager before the first test, keeps the drivers known to every test of
// a long run.
class ProcessOdbcFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    env_ = std::make_unique<platform::testing::OdbcTestEnv>();
    SQLHENV henv = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &henv);
    SQLSetEnvAttr(henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[256], attributes[256];
    SQLSMALLINT name_length = 0, attributes_length = 0;
    SQLDrivers(henv, SQL_FETCH_FIRST, name, sizeof name, &name_length, attributes, sizeof attributes,
               &attributes_length);
    SQLFreeHandle(SQL_HANDLE_ENV, henv);
  }
  void TearDown() override { env_.reset(); }

 private:
  std::unique_ptr<platform::testing::OdbcTestEnv> env_;
};

[[maybe_unused]] ::testing::Environment* const kProcessOdbcFolder =
    ::testing::AddGlobalTestEnvironment(new ProcessOdbcFolder);

}  // namespace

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
