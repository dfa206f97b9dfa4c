// ornave on a demo folder laid out as `make demo` lays it out (scripts/demo.sh
// --layout, with this build tree's programs), driven by the scripts that
// ship with it. Nothing is set beyond what the demo's own files set: its
// Windows directory and its ODBC files; each test has a runtime folder of
// its own, so that the generator's window lock of one test is not another's.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "design/generator/engine/tests/basic_blocks.h"
#include "platform/base/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;

fs::path Source() {
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  return fs::path(source && *source ? source : PRAVIK_SOURCE_DIR);
}

std::string Read(const fs::path& p) { return platform::ReadFileBytes(p).value_or(""); }

class DemoFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = tmp / "demo";
    const auto layout = platform::testing::RunProgram(
        {"/bin/bash", (Source() / "scripts" / "demo.sh").string(), "--layout", demo.string(), PRAVIK_BUILD_DIR},
        tmp.path());
    ASSERT_EQ(layout.rc, 0) << layout.err << layout.out;
    fs::create_directories(tmp / "run");
    env.emplace_back(std::make_unique<ScopedEnv>("WINDIR", (demo / "WINDOWS").string()));
    env.emplace_back(std::make_unique<ScopedEnv>("ODBCSYSINI", (demo / "odbc").string()));
    env.emplace_back(std::make_unique<ScopedEnv>("ODBCINI", (demo / "odbc" / "odbc.ini").string()));
    env.emplace_back(std::make_unique<ScopedEnv>("PRAVIK_RUNTIME_DIR", (tmp / "run").string()));
    env.emplace_back(std::make_unique<ScopedEnv>("PRAVIK_LAUNCH_LOG", (tmp / "launches.log").string()));
  }

  // ornave headless with the script `script`, its journal in the temporary
  // folder.
  platform::testing::ProgramResult Ornave(const fs::path& script, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {ORNAVE_PATH, "--script", script.string(), "--journal",
                                     (tmp / "journal.txt").string()};
    args.insert(args.end(), more.begin(), more.end());
    return platform::testing::RunProgram(args, tmp.path(), tmp.path());
  }
  fs::path Dir(const char* d) const { return demo / "KIVROD" / d; }
  // The launch record's lines of programs started.
  std::vector<std::string> Started() const {
    std::vector<std::string> out;
    for (const std::string& line : platform::SplitLines(Read(tmp / "launches.log")))
      if (line.find("\tstarted\t") != std::string::npos) out.push_back(line);
    return out;
  }
  static bool AnyHolds(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  platform::testing::TempDir tmp;
  fs::path demo;
  std::vector<std::unique_ptr<ScopedEnv>> env;
};

// The guided tour finds the dictionary object the demo installs, and every
// activity runs to its end: the generator and Visual Basic are the demo's
// own programs, the server DLL and the client EXE are made, and the client
// started by the test run runs.
TEST_F(DemoFolderTest, TheTourRunsEveryActivityToItsEnd) {
  const auto r = Ornave(Source() / "design" / "builder" / "app" / "tour.script", {"--tour"});
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("ornave: ended"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Required DLL file"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(Dir("EXE") / "MYSERVERPROJ1M.DLL"));
  EXPECT_TRUE(fs::exists(Dir("EXE") / "MYCLIENTPROJ1M.EXE"));
  for (const char* log : {"srvmodule1C.LOG", "climodule1C.LOG"})
    EXPECT_EQ(Read(Dir("MODULES") / log).rfind("Code Generation ok.\r\n", 0), 0u) << log;
  // The client module is an item of the client's application menu.
  EXPECT_NE(Read(Dir("PROJ") / "MYCLIENTPROJ1M.FRM").find("      Begin VB.Menu climodule1_item\r\n"),
            std::string::npos);
  const auto started = Started();
  EXPECT_TRUE(AnyHolds(started, (demo / "BIN" / "telmir").string())) << Read(tmp / "launches.log");
  EXPECT_TRUE(AnyHolds(started, (demo / "VB" / "VB5.EXE").string())) << Read(tmp / "launches.log");
  EXPECT_TRUE(AnyHolds(started, (Dir("EXE") / "MYCLIENTPROJ1M.EXE").string())) << Read(tmp / "launches.log");
}

// Without the programs in the demo's folders the builder finds its own,
// beside it in the build tree.
TEST_F(DemoFolderTest, ABuiltTreeFindsItsOwnPrograms) {
  fs::remove(demo / "BIN" / "telmir");
  for (const char* vb : {"VB.EXE", "VB32.EXE", "VB5.EXE"}) fs::remove(demo / "VB" / vb);
  const auto r = Ornave(Source() / "design" / "builder" / "app" / "tour.script", {"--tour"});
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_TRUE(fs::exists(Dir("EXE") / "MYCLIENTPROJ1M.EXE"));
  const fs::path built = fs::path(ORNAVE_PATH).parent_path();
  const std::string map = Read(built / "PROGRAMS.INI");
  EXPECT_NE(map.find("TELMIR.EXE="), std::string::npos) << map;
  const auto started = Started();
  EXPECT_FALSE(AnyHolds(started, (demo / "BIN" / "telmir").string()));
  EXPECT_TRUE(AnyHolds(started, "/design/generator/app/telmir\t")) << Read(tmp / "launches.log");
  EXPECT_TRUE(AnyHolds(started, "/platform/shell/pravik-vb-standin\t")) << Read(tmp / "launches.log");
}

// One text column of each row a query on a SQLite file gives ("" for no
// answer).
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

// The designer's path from a new table to generated code: the dictionary
// objects made in their windows are in the design database, the module
// made by the wizard is an item of the project's application menu, the
// generator started from the Project Explorer is the demo's own, and the
// files it writes are whole Visual Basic.
TEST_F(DemoFolderTest, TheWalkFromANewTableToGeneratedCode) {
  const auto r = Ornave(Source() / "design" / "builder" / "app" / "walk.script");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("ornave: ended"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Error while editing"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Error 53"), std::string::npos) << r.out;
  using Rows = std::vector<std::string>;
  const fs::path db = Dir("DBASE") / "KIVROD.MDB";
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
  const std::string frm = Read(Dir("PROJ") / "WALKM.FRM");
  const auto item = frm.find("      Begin VB.Menu walkmod_item\r\n         Caption = \"walkmod\"\r\n      End\r\n");
  ASSERT_NE(item, std::string::npos) << frm;
  EXPECT_EQ(frm.find("      Begin VB.Menu WOLK_End_Application"), frm.find("      End\r\n", item) + 11) << frm;
  EXPECT_NE(frm.find("Private Sub walkmod_item_Click ()"), std::string::npos);
  EXPECT_EQ(generator::testing::BlockFault(frm), "") << frm;
  // The job's log and the client files it wrote, each of whole blocks.
  EXPECT_EQ(Read(Dir("MODULES") / "walkmodC.LOG").rfind("Code Generation ok.\r\n", 0), 0u)
      << Read(Dir("MODULES") / "walkmodC.LOG");
  for (const char* file : {"walkmodB.FRM", "walkmodC.BAS", "walkmodO.BAS", "walkmodD.CLS"}) {
    const fs::path p = Dir("MODULES") / file;
    ASSERT_TRUE(fs::exists(p)) << file;
    EXPECT_EQ(generator::testing::BlockFault(Read(p)), "") << file;
  }
  // The column added in Define Form is on the generated form.
  EXPECT_NE(Read(Dir("MODULES") / "walkmodB.FRM").find("wi_qty"), std::string::npos);
  EXPECT_NE(Read(Dir("PROJ") / "WALKM.VBP").find("WALKMODB.FRM"), std::string::npos);
  EXPECT_FALSE(fs::exists(Dir("PROJ") / "WALKM.TMP"));
  EXPECT_TRUE(AnyHolds(Started(), (demo / "BIN" / "telmir").string())) << Read(tmp / "launches.log");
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
  const std::string journal = Read(tmp / "journal.txt");
  EXPECT_NE(journal.find("popup codegen_popup_menu"), std::string::npos);
  EXPECT_NE(journal.find("popup projdmdet_popup_menu -> projdmdet_popup_form"), std::string::npos);
}

// A generator that cannot be started (its program named where there is
// none): the wizard's "Generate Design Module immediately" reports it and
// leaves no request file behind.
TEST_F(DemoFolderTest, AGeneratorThatCannotStartLeavesNoRequest) {
  ScopedEnv missing("PRAVIK_PROGRAM_TELMIR_EXE", (tmp / "nowhere" / "telmir").string());
  const fs::path script = tmp / "steps.txt";
  std::ofstream(script, std::ios::binary) <<
      "wait 8000\n"
      "click start_mini comOK\n"
      "# The demo folder has no help file: the sign-in warns and asks whether to\n"
      "# go on.\n"
      "answer ok File WOLKHELP.HLP not found\n"
      "answer yes Do you want to proceed\n"
      "click sel_project opt_new\n"
      "click sel_project com_ok\n"
      "fill new_project project_name WALK\n"
      "fill new_project proj_description Walk through project\n"
      "fill new_project proj_title KIVROD Walk\n"
      "click new_project opt_vb432\n"
      "click new_project opt_clientserver\n"
      "click new_project com_ok\n"
      "click enter_builder comOK\n"
      "menu newdm_m_item\n"
      "choose newmod_wizard base_table CUSTOMER\n"
      "click newmod_wizard com_next_prop\n"
      "click newmod_wizard com_next_define_form\n"
      "fill newmod_wizard module_name GENFAIL\n"
      "click newmod_wizard opt_gen_novb\n"
      "click newmod_wizard com_finish\n"
      "answer ok The Design Module will now be generated.\n"
      "answer ok Error 53, \n"
      "menu exit_item\n"
      "answer yes Do you really want to exit PRAVIK, Builder?\n";
  const auto r = Ornave(script);
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("Error 53, program not found: "), std::string::npos) << r.out;
  for (const auto& e : fs::directory_iterator(Dir("MODULES")))
    EXPECT_NE(e.path().extension(), ".GEN") << e.path();
  EXPECT_TRUE(Started().empty()) << Read(tmp / "launches.log");
}

}  // namespace
