#include "design/builder/app/tests/demo_walk.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <ctime>

#include "design/generator/engine/tests/basic_blocks.h"
#include "platform/base/text.h"
#include "platform/testing/processes.h"

namespace builder_app::testing {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;

fs::path SourceDir() {
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  return fs::path(source && *source ? source : PRAVIK_SOURCE_DIR);
}

std::string ReadText(const fs::path& p) { return platform::ReadFileBytes(p).value_or(""); }

DemoFolder::DemoFolder(const fs::path& tmp) : demo(tmp / "demo"), launches_(tmp / "launches.log") {
  const auto layout = platform::testing::RunProgram(
      {"/bin/bash", (SourceDir() / "scripts" / "demo.sh").string(), "--layout", demo.string(), PRAVIK_BUILD_DIR}, tmp);
  if (layout.rc != 0) {
    ADD_FAILURE() << "demo.sh --layout: " << layout.err << layout.out;
    return;
  }
  fs::create_directories(tmp / "run");
  env_.emplace_back(std::make_unique<ScopedEnv>("WINDIR", (demo / "WINDOWS").string()));
  env_.emplace_back(std::make_unique<ScopedEnv>("ODBCSYSINI", (demo / "odbc").string()));
  env_.emplace_back(std::make_unique<ScopedEnv>("ODBCINI", (demo / "odbc" / "odbc.ini").string()));
  env_.emplace_back(std::make_unique<ScopedEnv>("PRAVIK_RUNTIME_DIR", (tmp / "run").string()));
  env_.emplace_back(std::make_unique<ScopedEnv>("PRAVIK_LAUNCH_LOG", launches_.string()));
  ok_ = true;
}

std::vector<std::string> DemoFolder::Started() const {
  std::vector<std::string> out;
  for (const std::string& line : platform::SplitLines(ReadText(launches_)))
    if (line.find("\tstarted\t") != std::string::npos) out.push_back(line);
  return out;
}

bool AnyHolds(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

std::vector<std::string> Query(const fs::path& database, const std::string& sql) {
  std::vector<std::string> rows;
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  std::string connect = platform::testing::OdbcTestEnv::SqliteConnectionString(database);
  if (SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS, nullptr, 0,
                                     nullptr, SQL_DRIVER_NOPROMPT))) {
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    std::string text = sql;
    if (SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
      while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        char value[512] = {};
        SQLLEN length = 0;
        SQLGetData(stmt, 1, SQL_C_CHAR, value, sizeof value, &length);
        rows.push_back(platform::Trim(length == SQL_NULL_DATA ? std::string() : std::string(value)));
      }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
  }
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return rows;
}

void ExpectTheWalksWork(const DemoFolder& folder, const std::string& journal) {
  using Rows = std::vector<std::string>;
  const fs::path db = folder.Dir("DBASE") / "KIVROD.MDB";
  EXPECT_EQ(Query(db, "SELECT data_type || storage_type || char_input FROM qvd_libdef_gl_fields WHERE domain_name = "
                      "'WALK_CODE'"),
            Rows{"AA8"});
  EXPECT_EQ(Query(db, "SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'WALK_KIND' ORDER BY lov_code"),
            (Rows{"NEW", "OLD"}));
  // The columns: text on the domain (the key), date, check box, combo box,
  // number, and the foreign key's column.
  EXPECT_EQ(Query(db, "SELECT column_name || ' ' || domain_name || ' ' || data_type || ' ' || lov_code || ' ' || "
                      "lov_table_name || ' ' || key_part_1 FROM qvd_libdef_fields WHERE table_name = 'WALK_ITEM' "
                      "ORDER BY column_name"),
            (Rows{"CUSTOMER_ID   A N   0", "WI_CODE WALK_CODE A N   1", "WI_DATE DEFAULT_DATE D N   0",
                  "WI_FLAG TOGGLE A N   0", "WI_KIND WALK_CODE A Y WALK_KIND 0", "WI_QTY   N N   0"}));
  EXPECT_EQ(Query(db, "SELECT target_table || ' ' || key_column_1 FROM qvd_libdef_unitykeys WHERE source_table = "
                      "'WALK_ITEM'"),
            Rows{"CUSTOMER CUSTOMER_ID"});
  EXPECT_EQ(Query(db, "SELECT table_name FROM qvd_libdef_views WHERE view_name = 'WALK_VIEW'"), Rows{"WALK_ITEM"});
  EXPECT_EQ(Query(db, "SELECT type FROM sqlite_master WHERE name IN ('walk_item', 'walk_view') ORDER BY name"),
            (Rows{"table", "view"}));
  EXPECT_EQ(Query(db, "SELECT table_name FROM qvd_screen_general WHERE module_name = 'WALKMOD'"), Rows{"WALK_ITEM"});

  // The menu item and its Click procedure in the project's main form, in
  // the application menu before its End Application item.
  const std::string frm = ReadText(folder.Dir("PROJ") / "WALKM.FRM");
  const auto item = frm.find("      Begin VB.Menu walkmod_item\r\n         Caption = \"walkmod\"\r\n      End\r\n");
  ASSERT_NE(item, std::string::npos) << frm;
  EXPECT_EQ(frm.find("      Begin VB.Menu WOLK_End_Application"), frm.find("      End\r\n", item) + 11) << frm;
  EXPECT_NE(frm.find("Private Sub walkmod_item_Click ()"), std::string::npos);
  EXPECT_EQ(generator::testing::BlockFault(frm), "") << frm;
  // The job's log and the client files it wrote, each of whole blocks.
  EXPECT_EQ(ReadText(folder.Dir("MODULES") / "walkmodC.LOG").rfind("Code Generation ok.\r\n", 0), 0u)
      << ReadText(folder.Dir("MODULES") / "walkmodC.LOG");
  for (const char* file : {"walkmodB.FRM", "walkmodC.BAS", "walkmodO.BAS", "walkmodD.CLS"}) {
    const fs::path p = folder.Dir("MODULES") / file;
    ASSERT_TRUE(fs::exists(p)) << file;
    EXPECT_EQ(generator::testing::BlockFault(ReadText(p)), "") << file;
  }
  // The column added in Define Form is on the generated form.
  EXPECT_NE(ReadText(folder.Dir("MODULES") / "walkmodB.FRM").find("wi_qty"), std::string::npos);
  EXPECT_NE(ReadText(folder.Dir("PROJ") / "WALKM.VBP").find("WALKMODB.FRM"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder.Dir("PROJ") / "WALKM.TMP"));
  EXPECT_TRUE(AnyHolds(folder.Started(), (folder.demo / "BIN" / "telmir").string())) << folder.Launches();
  // Every date the walk stored is today's: the six-digit dates (YYMMDD) and
  // the update stamps (YYYY-MM-DD hh:mm:ss) of its rows.
  {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16], stamp[16];
    std::strftime(day, sizeof day, "%y%m%d", &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d", &local);
    const struct {
      const char* table;
      const char* where;
    } kRows[] = {
        {"qvd_libdef_gl_fields", "domain_name = 'WALK_CODE'"},  {"qvd_libdef_lov_table", "lov_table_name = 'WALK_KIND'"},
        {"qvd_libdef_lov_value", "lov_table_name = 'WALK_KIND'"}, {"qvd_libdef_relations", "table_name = 'WALK_ITEM'"},
        {"qvd_libdef_fields", "table_name = 'WALK_ITEM'"},     {"qvd_libdef_unitykeys", "source_table = 'WALK_ITEM'"},
        {"qvd_libdef_views", "view_name = 'WALK_VIEW'"},       {"qvd_screen_general", "module_name = 'WALKMOD'"},
        {"qvd_screen_fldpan", "module_name = 'WALKMOD'"},
    };
    int checked = 0;
    for (const auto& row : kRows) {
      const Rows columns = Query(db, std::string("SELECT name FROM pragma_table_info('") + row.table +
                                         "') WHERE name IN ('cre_date', 'mod_date', 'latest_update')");
      ASSERT_FALSE(columns.empty()) << row.table;
      for (const std::string& column : columns) {
        const Rows values =
            Query(db, "SELECT " + column + " FROM " + row.table + " WHERE " + row.where);
        EXPECT_FALSE(values.empty()) << row.table << " " << row.where;
        for (const std::string& v : values) {
          ++checked;
          EXPECT_EQ(v.substr(0, column == "latest_update" ? 10 : 6), column == "latest_update" ? stamp : day)
              << row.table << "." << column << " " << v;
        }
      }
    }
    EXPECT_GT(checked, 20);
  }
  // The generation tree's and the details tree's popup menus came up.
  EXPECT_NE(journal.find("popup codegen_popup_menu"), std::string::npos);
  EXPECT_NE(journal.find("popup projdmdet_popup_menu -> projdmdet_popup_form"), std::string::npos);
}

}  // namespace builder_app::testing
