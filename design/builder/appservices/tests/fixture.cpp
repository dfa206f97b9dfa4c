#include "design/builder/appservices/tests/fixture.h"

#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/settings.h"
#include "design/dbaccess/odbc_lib.h"
#include "platform/base/text.h"
#include "platform/base/windir.h"
#include "platform/base/winpath.h"

namespace appservices::testing {

namespace fs = std::filesystem;

void WriteSettings(const std::vector<std::string>& lines) {
  std::ofstream(platform::WindowsDirectory() / kSettingsFileName, std::ios::binary) << platform::JoinCrlf(lines);
}

std::string SettingsBytes() {
  return platform::ReadFileBytes(platform::WindowsDirectory() / kSettingsFileName).value_or("<missing>");
}

std::vector<std::string> SettingsLines() { return platform::SplitLines(SettingsBytes()); }

void ResetGlobals() {
  gVsMiddleware = "ODBC";
  gVsSessionState.clear();
  gVtConnection = design::ConnectionRecord{};
  design::gVsAppTitle = "PRAVIK, Builder";
  design::gVsNewLine = "\n";
  design::gVsDriverKind = "ODBCdrvMSAccess020";
  design::gVsDataset.clear();
  design::gVsDataSource.clear();
  design::gVsDbUser.clear();
  design::gVsDbPassword.clear();
  design::gVsDbName.clear();
  gVsDatasetDataSource.clear();
  gVsWolkExeDir.clear();
  gVsBatchQueue.clear();
  gVsPrintQueue.clear();
  gVsDateLiteral.clear();
  gVsSkipFieldCheck = "N";
  gVsMdiMenus = "Y";
  gVsProject.clear();
  gVsPendingCommand.clear();
  gVsFieldCheck = "N";
  gVoMdiFrame = nullptr;
  gVoPopupForm = nullptr;
  gVoPromptParent = nullptr;
}

void BuilderTest::SetUp() {
  windir = std::make_unique<platform::testing::ScopedWindowsDir>();
  odbc = &platform::testing::OdbcTestEnv::ForThisProgram();
  ResetGlobals();
}

void BuilderTest::TearDown() {
  if (gVsSessionState == "ACTIVE") design::ODBC_disconnect(gVtConnection);
  gVsSessionState.clear();
  odbc = nullptr;
  windir.reset();
}

std::string BuilderTest::WinPath(const fs::path& p) const {
  return platform::ToWindowsPath(fs::absolute(p).lexically_normal());
}

fs::path BuilderTest::MakeDesignDatabase(bool with_version_table) {
  fs::path db = tmp / "DESIGN.MDB";
  fs::remove(db);
  EXPECT_EQ(design::CreateDesignDatabaseFile(db), "");
  design::ConnectionRecord record;
  std::string user, password;
  EXPECT_EQ(design::ODBC_connect(record, db.string(), user, password), 0);
  design::StatementDescriptor d;
  design::ResultArray r;
  std::vector<std::string> sql = {
      "CREATE TABLE qvd_system_operator (op_username CHAR(30), op_batch_que CHAR(30), op_print_que CHAR(30))",
      "INSERT INTO qvd_system_operator VALUES ('ADMIN', 'BATCH_A', 'PRINT_A')",
      // The dictionary that the Dictionary Manager reads when it is shown,
      // without tables.
      "CREATE TABLE qvd_libdef_relations (table_name CHAR(30), table_type CHAR(1), comment_text CHAR(60), "
      "table_name_long CHAR(30))",
      "CREATE TABLE qvd_libdef_unitykeys (source_table CHAR(30), target_table CHAR(30))"};
  if (with_version_table) sql.push_back("CREATE TABLE qvd_screen_deli_data (calling_module CHAR(30), called_module CHAR(30))");
  for (auto s : sql) EXPECT_EQ(design::ODBC_execSQL(d, s, r), 0) << s;
  design::ODBC_commit();
  design::ODBC_disconnect(record);
  return db;
}

std::vector<std::string> BuilderTest::DatasetSettings(const std::string& name, const fs::path& database,
                                                      bool templates, bool help_file) {
  const fs::path root = tmp / name;
  for (const char* d : {"TEMPLATE", "PROJ", "MODULES", "EXE", "SERVER", "BIN"}) fs::create_directories(root / d);
  if (templates) {
    for (const char* f : {"VB432/WOLKPROJ.VBP", "VB432/WOLKPRJC.VBP", "VB432/WOLKPRJS.VBP", "VB5/WOLKPRJC.VBP",
                          "VB5/WOLKPRJS.VBP"}) {
      fs::path p = root / "TEMPLATE" / "PROJT" / f;
      fs::create_directories(p.parent_path());
      std::ofstream(p) << "Form=x\r\n";
    }
  }
  if (help_file) std::ofstream(root / "BIN" / "WOLKHELP.HLP") << "help";
  return {"[PRAVIK]",
          "USER=",
          "NODE=",
          "DATASET=",
          "DefaultDatasetInfo=" + WinPath(tmp.path()),
          "WOLKexeDirectory=" + WinPath(root / "BIN"),
          "[" + name + "...]",
          name + "DataSourceName=" + database.string(),
          name + "ProjectTemplate=" + WinPath(root / "TEMPLATE"),
          name + "ProjectDirectory=" + WinPath(root / "PROJ"),
          name + "ModulesDirectory=" + WinPath(root / "MODULES"),
          name + "ProjectExeDirectory=" + WinPath(root / "EXE"),
          name + "ServerDirectory=" + WinPath(root / "SERVER"),
          "[..." + name + "]",
          "[...Datasets]"};
}

}  // namespace appservices::testing
