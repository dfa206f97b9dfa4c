// The demo dataset with the real loader: created, changed, created again.
#include <gtest/gtest.h>

#include "design/utility/shell/tests/shell_test_support.h"

#include <cstdlib>
#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/dataset_check.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/settings.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/utility/shell/demo_dataset.h"
#include "design/utility/shell/design_db_load.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace utility {
namespace {

namespace fs = std::filesystem;
using testing::Load;
using testing::Templates;

// Runs one statement on the design database; commits it.
int Exec(const fs::path& db, const std::string& statement, std::string* first_value = nullptr) {
  design::ConnectionRecord record;
  std::string user, password;
  if (design::ODBC_connect(record, db.string(), user, password) != 0) return -1;
  design::StatementDescriptor d;
  design::ResultArray r;
  std::string sql = statement;
  int rc = design::ODBC_execSQL(d, sql, r);
  if (rc == 0 && first_value && !r.IsSingleEmptyCell() && r.UpperRow() >= 1) *first_value = r.Str(1, 1);
  design::ODBC_commit();
  design::ODBC_disconnect(record);
  return rc;
}

TEST(DemoDatasetLoaded, SecondRunPutsTheDesignDatabaseBack) {
  platform::testing::OdbcTestEnv odbc;
  platform::testing::ScopedWindowsDir windir;
  platform::testing::TempDir root;
  DemoDatasetResult r = CreateDemoDataset(Templates(), root.path(), Load);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(platform::ReadFileBytes(r.design_database),
            platform::ReadFileBytes(r.design_database.parent_path() / "NEWORIG.MDB"));

  // The designer's work since: a module deleted, another table's rows gone.
  ASSERT_EQ(Exec(r.design_database, "DELETE FROM qvd_screen_general WHERE module_name = 'CUSTLST'"), 0);
  ASSERT_EQ(Exec(r.design_database, "DELETE FROM qvd_libdef_lov_value"), 0);
  std::string count;
  ASSERT_EQ(Exec(r.design_database, "SELECT COUNT(*) FROM qvd_screen_general", &count), 0);
  ASSERT_EQ(count, "1");

  r = CreateDemoDataset(Templates(), root.path(), Load);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(Exec(r.design_database, "SELECT COUNT(*) FROM qvd_screen_general", &count), 0);
  EXPECT_EQ(count, "2");
  ASSERT_EQ(Exec(r.design_database, "SELECT COUNT(*) FROM qvd_libdef_lov_value", &count), 0);
  EXPECT_EQ(count, "15");
}

// The builder finds the demo dataset in its settings, signs in with the demo
// login the settings hold, and its configuration check finds the dataset in
// order (the items that need installed programs and templates aside).
TEST(DemoDatasetLoaded, TheBuilderSignsInAndChecksTheDataset) {
  platform::testing::OdbcTestEnv odbc;
  platform::testing::ScopedWindowsDir windir;
  platform::testing::TempDir root;
  DemoDatasetResult r = CreateDemoDataset(Templates(), root.path(), Load);
  ASSERT_TRUE(r.ok) << r.message;

  EXPECT_EQ(appservices::DatasetNames(), std::vector<std::string>{"KIVROD"});
  EXPECT_TRUE(appservices::DatasetExists("KIVROD"));
  auto source = appservices::GetDatasetKey("KIVROD", "DataSourceName=");
  auto user = appservices::GetSetting("DemoUserName=");
  auto password = appservices::GetSetting("DemoPassword=");
  ASSERT_TRUE(source && user && password);

  appservices::gVsMiddleware = "ODBC";
  design::gVsDataSource = *source;
  design::gVsDbName.clear();
  std::string u = *user, p = *password;
  ASSERT_EQ(appservices::WOLK_SrvLogin("", u, p), 0) << appservices::WOLK_SrvErrorText();
  design::gVsDataset = "KIVROD";
  const std::pair<const char*, std::string> items[] = {
      {"USER", *user},
      {"DB21", ""},
      {"FILE", "ProjectDirectory="},
      {"FILE", "ModulesDirectory="},
      {"FILE", "ProjectExeDirectory="},
      {"FILE", "ServerDirectory="},
      // The project templates come with the dataset's template directory.
      {"PROJ", "ProjectTemplate="},
  };
  for (const auto& [item, argument] : items) {
    std::string status, message;
    appservices::glo_chkDatasetItem(item, argument, status, message);
    EXPECT_EQ(status, "Y") << item << " " << argument << ": " << message;
  }
  EXPECT_EQ(appservices::WOLK_SrvLogout(), 0);
}

TEST(DemoDatasetLoaded, AFileThatDoesNotLoadIsReported) {
  platform::testing::OdbcTestEnv odbc;
  platform::testing::TempDir dir;
  std::ofstream(dir.path() / "BROKEN.IMP", std::ios::binary)
      << "#|#TABLE=qvd_system_lang#|#SHORTNAME=#|#DESCR=\r\n"
      << "#|#COLUMN=system_key#|#SHORTNAME=#|#DESCR=#|#DATATYPE=CHAR(15)#|#SCALE=0#|#PRIMKEY=1\r\n"
      << "*|*SYSTEM\r\n*|*SYSTEM\r\n";
  ASSERT_EQ(design::CreateDesignDatabaseFile(dir.path() / "X.MDB"), "");
  std::string failure = Load(dir.path() / "BROKEN", dir.path() / "X.MDB", "admin", "");
  EXPECT_NE(failure.find("BROKEN.IMP failed"), std::string::npos) << failure;
}

}  // namespace
}  // namespace utility
