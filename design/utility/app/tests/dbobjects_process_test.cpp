// saphen's database-object windows run as a process on the demo dataset
// KIVROD, with a view added to its dictionary: Generate SQL Script for each
// product, and Create Database Objects into an empty SQLite file and into a
// PostgreSQL database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "design/builder/appservices/tests/fixture.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/tests/db_fixture.h"
#include "design/utility/shell/demo_dataset.h"
#include "design/utility/shell/design_db_load.h"
#include "platform/base/text.h"
#include "design/utility/app/tests/odbc_probe.h"
#include "design/utility/app/tests/saphen_steps.h"
#include "platform/testing/processes.h"

namespace {

namespace fs = std::filesystem;

using saphen_testing::kSignIn;
fs::path Source() { return saphen_testing::SourceDir(); }

using saphen_testing::Odbc;

std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class DbObjectsProcessTest : public appservices::testing::BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    utility::DemoDatasetResult r = utility::CreateDemoDataset(
        Source() / "design" / "templates", tmp / "demo",
        [](const fs::path& structure, const fs::path& database, const std::string& user,
           const std::string& password) {
          return utility::LoadDesignDatabase(structure, database.string(), user, password);
        });
    ASSERT_TRUE(r.ok) << r.message;
    design_database = r.design_database;
    // A view over CUSTOMER and COMPANY.
    Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(r.design_database));
    ASSERT_TRUE(design.ok());
    for (const char* sql : saphen_testing::kCustomerListView)
      ASSERT_TRUE(design.Exec(sql)) << sql;
    setenv("TEMP", tmp.path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TEMP");
    BuilderTest::TearDown();
  }

  fs::path design_database;

  platform::testing::ProgramResult Run(const std::string& script) {
    const fs::path script_file = tmp / "steps.txt";
    std::ofstream(script_file, std::ios::binary) << script;
    return platform::testing::RunProgram({SAPHEN_PATH, "--script", script_file.string()}, tmp.path(), tmp.path());
  }

  // Create Database Objects with the data source (a file or a name) and the
  // user typed into the connect prompt.
  platform::testing::ProgramResult CreateObjects(const std::string& source, const std::string& user) {
    return Run(std::string(kSignIn) +
               "menu createdb_item\n"
               "answer yes Your current dataset is 'KIVROD'\n"
               "click create_db com_to_db\n"
               "fill odbc_login txt_dsn " + source + "\n"
               "fill odbc_login txt_uid " + user + "\n"
               "click odbc_login com_ok\n"
               "answer ok Create Database Objects request completed.\n"
               "click create_db com_cancel\n"
               "menu reswords_item\n"
               "click resma_mB com_close\n"
               "menu exit_item\n");
  }

  // Every table of `source` is in `copy`, with the same rows.
  static void ExpectSameRows(Odbc& source, Odbc& copy) {
    const auto tables = source.Tables("TABLE");
    EXPECT_GE(tables.size(), 30u);
    std::set<std::string> copied;
    for (const auto& t : copy.Tables("TABLE")) copied.insert(platform::ToLowerAscii(t));
    for (const auto& t : tables) {
      EXPECT_TRUE(copied.count(platform::ToLowerAscii(t))) << t;
      const std::string sql = "SELECT * FROM " + t + " ORDER BY 1, 2";
      // A TableStructure File has no mark for NULL: a NULL (the view rows
      // added above leave some) is read back as an empty text.
      auto want = source.AllRows(sql), got = copy.AllRows(sql);
      for (auto& row : want)
        for (auto at = row.find("<null>|"); at != std::string::npos; at = row.find("<null>|")) row.erase(at, 6);
      EXPECT_EQ(got, want) << t;
    }
  }

  // The six demo tables with their keys, and the view, in the target.
  void ExpectDemoObjects(Odbc& target) {
    std::set<std::string> tables;
    for (const auto& t : target.Tables("TABLE")) tables.insert(platform::ToLowerAscii(t));
    for (const char* t : {"company", "customer", "reservation", "site", "veh_type", "vehicle"})
      EXPECT_TRUE(tables.count(t)) << t;
    std::set<std::string> views;
    for (const auto& v : target.Tables("VIEW")) views.insert(platform::ToLowerAscii(v));
    EXPECT_TRUE(views.count("cust_list"));
    EXPECT_EQ(target.PrimaryKey("customer"), std::vector<std::string>{"customer_id"});
    EXPECT_EQ(target.PrimaryKey("reservation"), std::vector<std::string>{"reservation_id"});
    std::set<std::string> refs;
    for (const auto& t : target.ForeignKeyTargets("reservation")) refs.insert(platform::ToLowerAscii(t));
    EXPECT_EQ(refs, (std::set<std::string>{"customer", "site", "veh_type", "vehicle"}));
    EXPECT_EQ(target.ForeignKeyTargets("customer"), std::vector<std::string>{"company"});
    // Keys hold: a reservation of an unknown customer is refused once the
    // target enforces its foreign keys.
    EXPECT_TRUE(target.Exec("INSERT INTO company (comp_name_id) VALUES ('Acme')"));
    EXPECT_TRUE(target.Exec("INSERT INTO customer (customer_id, comp_name_id) VALUES ('C1', 'Acme')"));
    EXPECT_FALSE(target.Exec("INSERT INTO customer (customer_id, comp_name_id) VALUES ('C1', 'Acme')"));
    EXPECT_EQ(target.Column("SELECT customer_id FROM cust_list"), std::vector<std::string>{"C1"});
  }
};

// The three scripts of the demo dictionary, one run of the form each; the
// targets without a quote character ask first.
TEST_F(DbObjectsProcessTest, GenerateSqlScriptWritesTheScriptOfEachProduct) {
  const std::string today_before = saphen_testing::Today("%y-%m-%d");
  const std::string base = (tmp / "SCRIPT").string();
  const auto r = Run(std::string(kSignIn) +
                     "menu dbscript_item\n"
                     "fill cre_sql_script filename " + base + "_SRV\n"
                     "click cre_sql_script com_from_db\n"
                     "answer yes The chosen target database does not support spaces\n"
                     "answer ok Generate SQL Script File request completed.\n"
                     "click cre_sql_script opt_ora\n"
                     "fill cre_sql_script filename " + base + "_ORA\n"
                     "click cre_sql_script com_from_db\n"
                     "answer ok Generate SQL Script File request completed.\n"
                     "click cre_sql_script opt_rdb\n"
                     "fill cre_sql_script filename " + base + "_RDB\n"
                     "click cre_sql_script com_from_db\n"
                     "answer yes The chosen target database does not support spaces\n"
                     "answer ok Generate SQL Script File request completed.\n"
                     "click cre_sql_script com_cancel\n"
                     "menu exit_item\n");
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  const fs::path golden = Source() / "design" / "utility" / "dbobjects" / "tests" / "golden";
  for (auto [suffix, file] : {std::pair{"_SRV", "kivrod_sqlserver.sql"}, std::pair{"_ORA", "kivrod_oracle.sql"},
                              std::pair{"_RDB", "kivrod_rdb.sql"}}) {
    const std::vector<std::string> lines = ReadLines(base + suffix + ".SQL");
    ASSERT_GT(lines.size(), 9u) << suffix;
    const std::vector<std::string> body(lines.begin() + 9, lines.end()), want = ReadLines(golden / file);
    EXPECT_EQ(body.size(), want.size()) << suffix;
    for (std::size_t i = 0; i < body.size() && i < want.size(); ++i)
      if (body[i] != want[i]) {
        ADD_FAILURE() << suffix << " line " << i + 10 << ": " << body[i] << " | golden: " << want[i];
        break;
      }
    EXPECT_NE(lines[6].find(" Design Datasource: "), std::string::npos) << lines[6];
    // The header's date is today's ("yy-mm-dd hh:mm:ss"), not the epoch.
    const std::size_t at = lines[4].find(" Generation Date:   ");
    ASSERT_NE(at, std::string::npos) << lines[4];
    const std::string day = lines[4].substr(at + 20, 8);
    EXPECT_TRUE(day == today_before || day == saphen_testing::Today("%y-%m-%d")) << lines[4];
  }
}

TEST_F(DbObjectsProcessTest, CreateDatabaseObjectsInAnEmptySqliteFile) {
  const fs::path target = tmp / "target.db";
  ASSERT_EQ(design::CreateDesignDatabaseFile(target), "");
  const auto r = CreateObjects(target.string(), "admin");
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("Error during execution"), std::string::npos) << r.out;
  Odbc check(platform::testing::OdbcTestEnv::SqliteConnectionString(target));
  ASSERT_TRUE(check.ok());
  ASSERT_TRUE(check.Exec("PRAGMA foreign_keys = ON"));
  ExpectDemoObjects(check);
  EXPECT_FALSE(check.Exec("INSERT INTO reservation (reservation_id, customer_id) VALUES (1, 'NOBODY')"));
  // The types are the target's: its own char and its numeric for money.
  const auto types = check.Column("SELECT type FROM pragma_table_info('company') WHERE name = 'comp_name_id'");
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(platform::ToLowerAscii(types[0]), "char(25)");
}

TEST_F(DbObjectsProcessTest, CreateDatabaseObjectsInAPostgresDatabase) {
  design::testing::PostgresSchema pg;
  std::string error;
  if (!pg.Create(error)) {
    if (!design::testing::PostgresConnectionString()) GTEST_SKIP() << error;
    FAIL() << error;
  }
  pg.AddDataSource(*odbc, "PGTARGET");
  const auto r = CreateObjects("PGTARGET", pg.role);
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("Error during execution"), std::string::npos) << r.out;
  Odbc check("DSN=PGTARGET;UID=" + pg.role);
  ASSERT_TRUE(check.ok());
  ExpectDemoObjects(check);
  EXPECT_FALSE(check.Exec("INSERT INTO reservation (reservation_id, customer_id) VALUES (1, 'NOBODY')"));
  EXPECT_EQ(check.Column("SELECT data_type FROM information_schema.columns WHERE table_name = 'company' AND "
                         "column_name = 'comp_name_id'"),
            std::vector<std::string>{"character"});
}

// Copy Design DB reads KIVROD's design database into a TableStructure File
// and stores it into an empty SQLite file; the copy reads back equal, table
// by table.
TEST_F(DbObjectsProcessTest, CopyDesignDatabaseCopiesEveryTable) {
  const fs::path target = tmp / "copy.db";
  ASSERT_EQ(design::CreateDesignDatabaseFile(target), "");
  const auto r = Run("menu copydesign_item\n"
                     "fill copy_des_db filename " + (tmp / "COPDESDB").string() + "\n"
                     "click copy_des_db com_from_db\n"
                     "fill odbc_login txt_dsn " + design_database.string() + "\n"
                     "fill odbc_login txt_uid admin\n"
                     "click odbc_login com_ok\n"
                     "answer yes Proceed with 'Store Data into Database'?\n"
                     "fill odbc_login txt_dsn " + target.string() + "\n"
                     "fill odbc_login txt_uid admin\n"
                     "click odbc_login com_ok\n"
                     "click copy_des_db com_cancel\n"
                     "menu exit_item\n");
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("Error when"), std::string::npos) << r.out;
  Odbc source(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
  Odbc copy(platform::testing::OdbcTestEnv::SqliteConnectionString(target));
  ASSERT_TRUE(source.ok() && copy.ok());
  ExpectSameRows(source, copy);
}

// A read that finds no table writes nothing and says so, and a store from
// a TableStructure File without tables is refused before it connects.
TEST_F(DbObjectsProcessTest, ACopyThatReadsOrStoresNothingIsNotReportedDone) {
  const fs::path empty = tmp / "empty.db";
  ASSERT_EQ(design::CreateDesignDatabaseFile(empty), "");
  const std::string header = "#|#PRAVIK V3.1#|#DATASET=KIVROD#|#FROM DB=SQLite, 3\r\n";
  ASSERT_TRUE(platform::WriteFileAtomically(tmp / "COPDESDB.IMP", header));
  const auto r = Run("menu copydesign_item\n"
                     "fill copy_des_db filename " + (tmp / "COPDESDB").string() + "\n"
                     "click copy_des_db com_from_db\n"
                     "fill odbc_login txt_dsn " + empty.string() + "\n"
                     "fill odbc_login txt_uid admin\n"
                     "click odbc_login com_ok\n"
                     "answer ok No tables were found in the chosen database\n"
                     "answer ok Error when extracting info from the 'From' DB.\n"
                     "click copy_des_db com_to_db\n"
                     "answer ok TableStructure File '" + (tmp / "COPDESDB").string() + ".IMP' holds no tables\n"
                     "click copy_des_db com_cancel\n"
                     "menu exit_item\n");
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("Proceed with"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("window: odbc_login.Load\nwindow: odbc_login.Load"), std::string::npos) << r.out;
  EXPECT_EQ(platform::ReadFileBytes(tmp / "COPDESDB.IMP"), header);
}

// What a read of Copy Design DB into `name` takes in the connect prompt.
std::string ReadInto(const std::string& name, const std::string& source) {
  return "fill copy_des_db filename " + name + "\nclick copy_des_db com_from_db\nfill odbc_login txt_dsn " + source +
         "\nfill odbc_login txt_uid admin\nclick odbc_login com_ok\n";
}

// The files in `folder` whose names begin with `stem` and a dot, other than
// `stem`.IMP: what a read left beside its TableStructure File.
std::vector<std::string> LeftBeside(const fs::path& folder, const std::string& stem) {
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string file = e.path().filename().string();
    if (file.rfind(stem + ".", 0) == 0 && file != stem + ".IMP") left.push_back(file);
  }
  return left;
}

// The earlier TableStructure File, a whole read of KIVROD, is kept byte for
// byte by a read that finds no table, by one that fails part way (after a
// table whose rows were written, one whose rows cannot be read) and by one
// whose connect prompt is cancelled, and nothing of these reads is left
// beside it.
TEST_F(DbObjectsProcessTest, AFailedReadKeepsTheEarlierTableStructureFile) {
  const fs::path empty = tmp / "empty.db", broken = tmp / "broken.db";
  ASSERT_EQ(design::CreateDesignDatabaseFile(empty), "");
  ASSERT_EQ(design::CreateDesignDatabaseFile(broken), "");
  {
    Odbc db(platform::testing::OdbcTestEnv::SqliteConnectionString(broken));
    ASSERT_TRUE(db.ok());
    for (const char* sql : {"CREATE TABLE company (comp_id CHAR(10) PRIMARY KEY)", "INSERT INTO company VALUES ('A')",
                            "CREATE TABLE zz_note (note TEXT)", "INSERT INTO zz_note VALUES ('not json')",
                            // Every query of the table's rows fails on this column.
                            "ALTER TABLE zz_note ADD COLUMN parsed TEXT AS (json(note))"})
      ASSERT_TRUE(db.Exec(sql)) << sql;
  }
  const std::string name = (tmp / "COPDESDB").string();
  const auto first = Run("menu copydesign_item\n" + ReadInto(name, design_database.string()) +
                         "answer no Proceed with 'Store Data into Database'?\n"
                         "click copy_des_db com_cancel\n"
                         "menu exit_item\n");
  ASSERT_EQ(first.rc, 0) << first.err << first.out;
  const std::optional<std::string> earlier = platform::ReadFileBytes(name + ".IMP");
  ASSERT_TRUE(earlier && earlier->find("\r\n#|#TABLE=") != std::string::npos);
  const auto r = Run("menu copydesign_item\n" + ReadInto(name, empty.string()) +
                     "answer ok No tables were found in the chosen database\n"
                     "answer ok Error when extracting info from the 'From' DB.\n" +
                     ReadInto(name, broken.string()) +
                     "answer ok\n"
                     "answer ok Error when extracting info from the 'From' DB.\n"
                     // A read whose connect prompt is cancelled.
                     "click copy_des_db com_from_db\n"
                     "click odbc_login com_cancel\n"
                     "click copy_des_db com_cancel\n"
                     "menu exit_item\n");
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("Proceed with"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("malformed JSON"), std::string::npos) << r.out;
  EXPECT_EQ(platform::ReadFileBytes(name + ".IMP"), earlier);
  EXPECT_EQ(LeftBeside(tmp.path(), "COPDESDB"), std::vector<std::string>{});
}

// Two reads of one database into one name at once, three times over: each
// says it is done, and the name then holds a whole file, the same each time.
TEST_F(DbObjectsProcessTest, TwoReadsIntoOneNameAtOnceEachLeaveAWholeFile) {
  const std::string name = (tmp / "CC").string();
  const fs::path script = tmp / "read.txt";
  std::ofstream(script, std::ios::binary) << "menu copydesign_item\n" + ReadInto(name, design_database.string()) +
                                                 "answer no Proceed with 'Store Data into Database'?\n"
                                                 "click copy_des_db com_cancel\n"
                                                 "menu exit_item\n";
  fs::create_directory(tmp / "a");
  fs::create_directory(tmp / "b");
  std::optional<std::string> whole;
  for (int round = 0; round < 3; ++round) {
    platform::testing::ProgramResult a, b;
    std::thread other([&] { a = platform::testing::RunProgram({SAPHEN_PATH, "--script", script.string()}, tmp / "a", tmp.path()); });
    b = platform::testing::RunProgram({SAPHEN_PATH, "--script", script.string()}, tmp / "b", tmp.path());
    other.join();
    for (const auto* run : {&a, &b}) {
      EXPECT_EQ(run->rc, 0) << "round " << round << "\n" << run->err << run->out;
      EXPECT_NE(run->out.find("Proceed with 'Store Data into Database'?"), std::string::npos) << run->out;
    }
    const std::optional<std::string> bytes = platform::ReadFileBytes(name + ".IMP");
    ASSERT_TRUE(bytes) << "round " << round;
    EXPECT_NE(bytes->find("\r\n#|#TABLE="), std::string::npos);
    if (!whole) whole = bytes;
    EXPECT_EQ(bytes, whole) << "round " << round;
  }
  EXPECT_EQ(LeftBeside(tmp.path(), "CC"), std::vector<std::string>{});
}

// KIVROD's design database copied into a PostgreSQL database as a user
// creates it (its tables in the default schema "public", not in one named
// after the user), and from there into an empty SQLite file: every row
// comes back. Storing once more into the PostgreSQL database, now holding
// the design tables, asks both questions.
TEST_F(DbObjectsProcessTest, CopyDesignDatabaseToAndFromThePublicSchemaOfAPostgresDatabase) {
  design::testing::PostgresDatabase pg;
  std::string error;
  if (!pg.Create(error)) {
    if (!design::testing::PostgresConnectionString()) GTEST_SKIP() << error;
    FAIL() << error;
  }
  pg.AddDataSource(*odbc, "PGFRESH");
  const fs::path target = tmp / "back.db";
  ASSERT_EQ(design::CreateDesignDatabaseFile(target), "");
  auto login = [](const std::string& source, const std::string& user) {
    return "fill odbc_login txt_dsn " + source + "\nfill odbc_login txt_uid " + user + "\nclick odbc_login com_ok\n";
  };
  const auto r = Run("menu copydesign_item\n"
                     "fill copy_des_db filename " + (tmp / "COPDESDB").string() + "\n"
                     "click copy_des_db com_from_db\n" + login(design_database.string(), "admin") +
                     "answer yes Proceed with 'Store Data into Database'?\n" + login("PGFRESH", pg.role) +
                     "click copy_des_db com_from_db\n" + login("PGFRESH", pg.role) +
                     "answer yes Proceed with 'Store Data into Database'?\n" + login(target.string(), "admin") +
                     "click copy_des_db com_to_db\n" + login("PGFRESH", pg.role) +
                     "answer yes The chosen database is not empty. Continue anyway ?\n"
                     "answer no The chosen database contains Design Tables. Continue anyway ?\n"
                     "click copy_des_db com_cancel\n"
                     "menu exit_item\n");
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("Error when"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("failed"), std::string::npos) << r.out;
  Odbc source(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
  Odbc server(pg.ConnectionString());
  Odbc back(platform::testing::OdbcTestEnv::SqliteConnectionString(target));
  ASSERT_TRUE(source.ok() && server.ok() && back.ok());
  EXPECT_EQ(server.Column("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'public' AND "
                          "table_name = 'qvd_libdef_relations'"),
            std::vector<std::string>{"1"});
  ExpectSameRows(source, back);
}

// A PostgreSQL user whose own schema exists, on the default search path
// ("$user", public): Copy Design DB reads the tables that its statements
// find by name, those of "public" and, before one of the same name there,
// the user's own.
TEST_F(DbObjectsProcessTest, CopyDesignDatabaseReadsTheTablesOnTheSearchPathOfAPostgresUser) {
  design::testing::PostgresDatabase pg;
  std::string error;
  if (!pg.Create(error)) {
    if (!design::testing::PostgresConnectionString()) GTEST_SKIP() << error;
    FAIL() << error;
  }
  pg.AddDataSource(*odbc, "PGPATH");
  {
    Odbc db(pg.ConnectionString());
    ASSERT_TRUE(db.ok());
    for (const std::string& sql :
         {std::string("CREATE TABLE public.site (site_id CHAR(4) PRIMARY KEY)"),
          std::string("INSERT INTO public.site VALUES ('S1')"),
          std::string("CREATE TABLE public.company (comp_id CHAR(10) PRIMARY KEY)"),
          std::string("INSERT INTO public.company VALUES ('public')"), "CREATE SCHEMA AUTHORIZATION " + pg.role,
          "CREATE TABLE " + pg.role + ".company (comp_id CHAR(10) PRIMARY KEY)",
          "INSERT INTO " + pg.role + ".company VALUES ('own')"})
      ASSERT_TRUE(db.Exec(sql)) << sql;
  }
  const std::string name = (tmp / "COPDESDB").string();
  const auto r = Run("menu copydesign_item\n"
                     "fill copy_des_db filename " + name + "\n"
                     "click copy_des_db com_from_db\n"
                     "fill odbc_login txt_dsn PGPATH\n"
                     "fill odbc_login txt_uid " + pg.role + "\n"
                     "click odbc_login com_ok\n"
                     "answer no Proceed with 'Store Data into Database'?\n"
                     "click copy_des_db com_cancel\n"
                     "menu exit_item\n");
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  std::vector<std::string> tables, rows;
  for (const std::string& line : ReadLines(name + ".IMP")) {
    if (line.rfind("#|#TABLE=", 0) == 0) tables.push_back(line);
    if (line.rfind("*|*", 0) == 0) rows.push_back(line);
  }
  std::sort(tables.begin(), tables.end());
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(tables, (std::vector<std::string>{"#|#TABLE=company#|#SHORTNAME=#|#DESCR=",
                                               "#|#TABLE=site#|#SHORTNAME=#|#DESCR="}))
      << r.err;
  EXPECT_EQ(rows, (std::vector<std::string>{"*|*S1", "*|*own"}));
}

// Import DB Tables from a PostgreSQL database as a user creates it: the
// tables of its default schema "public" are offered and imported with
// their rows.
TEST_F(DbObjectsProcessTest, ImportTakesTheTablesOfThePublicSchemaOfAPostgresDatabase) {
  design::testing::PostgresDatabase pg;
  std::string error;
  if (!pg.Create(error)) {
    if (!design::testing::PostgresConnectionString()) GTEST_SKIP() << error;
    FAIL() << error;
  }
  pg.AddDataSource(*odbc, "PGIMPORT");
  {
    Odbc src(pg.ConnectionString());
    ASSERT_TRUE(src.ok());
    ASSERT_TRUE(src.Exec("CREATE TABLE fresh (fresh_id INTEGER PRIMARY KEY, note CHAR(10))"));
    ASSERT_TRUE(src.Exec("INSERT INTO fresh VALUES (1, 'one')"));
  }
  const auto r = Run(std::string(kSignIn) +
                     "menu impall_item\n"
                     "click import_tables com_from_db\n"
                     "fill odbc_login txt_dsn PGIMPORT\n"
                     "fill odbc_login txt_uid " + pg.role + "\n"
                     "click odbc_login com_ok\n"
                     "click impse_bB ComMoveAll1\n"
                     "click impse_bB chkImpData\n"
                     "click impse_bB com_ok\n"
                     "click imper_uB com_ok\n"
                     "answer ok Import request completed.\n"
                     "click import_tables com_cancel\n"
                     "menu exit_item\n");
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
  ASSERT_TRUE(design.ok());
  EXPECT_EQ(design.Column("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'FRESH'"),
            std::vector<std::string>{"FRESH"});
  EXPECT_EQ(design.AllRows("SELECT * FROM fresh"), std::vector<std::string>{"1|one|"});
}

// An import from a second database whose tables break each of the
// dictionary's name rules: the selection takes every table but the design
// tables, with their rows; the status window marks the conflicts, the
// conflict editor settles them and one table is removed. The dictionary
// then holds the imported tables under the settled names, the removed one
// is not there, and KIVROD's own CUSTOMER is left as it was.
TEST_F(DbObjectsProcessTest, ImportFollowsTheConflictRules) {
  const fs::path source = tmp / "source.db";
  ASSERT_EQ(design::CreateDesignDatabaseFile(source), "");
  const std::string long31 = "a_table_name_longer_than_31_chars";  // 33 characters
  {
    Odbc src(platform::testing::OdbcTestEnv::SqliteConnectionString(source));
    ASSERT_TRUE(src.ok());
    for (const std::string sql :
         {std::string("CREATE TABLE customer (id CHAR(10) PRIMARY KEY, cu_note CHAR(20))"),
          std::string("INSERT INTO customer VALUES ('X1', 'imported')"),
          std::string("CREATE TABLE reservation_history_2024 (hist_id INTEGER PRIMARY KEY, "
                      "a_very_long_column_name CHAR(8))"),
          "CREATE TABLE " + long31 + " (id INTEGER PRIMARY KEY)",
          std::string("CREATE TABLE \"site list\" (site_id CHAR(2) PRIMARY KEY)"),
          std::string("CREATE TABLE \"drop me\" (id INTEGER PRIMARY KEY)"),
          std::string("CREATE TABLE fresh (fresh_id INTEGER PRIMARY KEY, note CHAR(10))"),
          std::string("INSERT INTO fresh VALUES (1, 'one')"),
          std::string("CREATE TABLE qvd_private (id INTEGER)")})
      ASSERT_TRUE(src.Exec(sql)) << sql;
  }
  const auto r = Run(std::string(kSignIn) +
                     saphen_testing::ImportEveryTable(source.string(), "admin") +
                     // Nothing settled yet: OK is refused.
                     "click imper_uB com_ok\n"
                     "answer ok You must correct all import conflicts.\n"
                     // "4": the short name exists.
                     "choose imper_uB lbxImpTables > customer\n"
                     "click imper_uB comModify\n"
                     "click imper_mB com_ok\n"
                     "answer ok There are import conflicts for the Table.\n"
                     "fill imper_mB txtTableShort CUST_IMP\n"
                     "fill imper_mB txtTableLong customer_imp\n"
                     "click imper_mB com_ok\n"
                     // "2": a long table name, and a long column name.
                     "choose imper_uB lbxImpTables > reservation_history_2024\n"
                     "click imper_uB comModify\n"
                     "fill imper_mB txtTableShort RES_HIST\n"
                     "click imper_mB com_ok\n"
                     "answer ok There are import conflicts for Table Columns.\n"
                     "choose imper_mB lbxImpCols > a_very_long_column_name\n"
                     "fill imper_mB txtColumnShort LONG_COL\n"
                     "click imper_mB comApply\n"
                     "click imper_mB com_ok\n"
                     // "1": a name over 31 characters.
                     "choose imper_uB lbxImpTables > " + long31 + "\n"
                     "click imper_uB comModify\n"
                     "fill imper_mB txtTableShort LONG_TAB\n"
                     "fill imper_mB txtTableLong long_tab\n"
                     "click imper_mB com_ok\n"
                     // "5": a space in the short name.
                     "choose imper_uB lbxImpTables > site list\n"
                     "click imper_uB comModify\n"
                     "fill imper_mB txtTableShort SITE_LIST\n"
                     "fill imper_mB txtTableLong site_list\n"
                     "click imper_mB com_ok\n"
                     // A table left out of the import, conflict and all.
                     "choose imper_uB lbxImpTables > drop me\n"
                     "click imper_uB comRemove\n"
                     "click imper_uB com_ok\n"
                     "answer ok Import request completed.\n"
                     "click import_tables com_cancel\n"
                     "menu exit_item\n");
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
  ASSERT_TRUE(design.ok());
  auto relation = [&](const std::string& name) {
    return design.AllRows("SELECT table_name, table_name_long FROM qvd_libdef_relations WHERE table_name = '" + name +
                          "'");
  };
  EXPECT_EQ(relation("CUST_IMP"), std::vector<std::string>{"CUST_IMP|customer_imp|"});
  EXPECT_EQ(relation("RES_HIST").size(), 1u);
  EXPECT_EQ(relation("LONG_TAB"), std::vector<std::string>{"LONG_TAB|long_tab|"});
  EXPECT_EQ(relation("SITE_LIST"), std::vector<std::string>{"SITE_LIST|site_list|"});
  EXPECT_EQ(relation("FRESH").size(), 1u);
  EXPECT_TRUE(relation("DROP ME").empty());
  EXPECT_TRUE(design.Tables("TABLE").size() > 0);
  for (const auto& t : design.Tables("TABLE")) EXPECT_NE(platform::ToLowerAscii(t), "drop me");
  EXPECT_TRUE(relation("QVD_PRIVATE").empty());
  // The settled column name, and KIVROD's own customer untouched.
  EXPECT_EQ(design.Column("SELECT column_name FROM qvd_libdef_fields WHERE table_name = 'RES_HIST' "
                          "AND column_name = 'LONG_COL'"),
            std::vector<std::string>{"LONG_COL"});
  EXPECT_EQ(design.Column("SELECT description FROM qvd_libdef_relations WHERE table_name = 'CUSTOMER'"),
            std::vector<std::string>{"Customers"});
  EXPECT_EQ(design.Column("SELECT COUNT(*) FROM customer"), std::vector<std::string>{"4"});
  // The rows came along.
  EXPECT_EQ(design.AllRows("SELECT * FROM customer_imp"), std::vector<std::string>{"X1|imported|"});
  EXPECT_EQ(design.AllRows("SELECT * FROM fresh"), std::vector<std::string>{"1|one|"});
}

// Runs of Import DB Tables that end early, then one that finishes: Cancel
// in the status window keeps the dictionary as it was; a cancelled connect
// prompt ends the next run without a word; closed after a run that signed
// in to the source and chose nothing, the form logs in to the design
// database again with its own login, so the form opened again imports
// into it; that run empties the work file first, so the table of the
// interrupted run does not come along.
TEST_F(DbObjectsProcessTest, AnInterruptedImportChangesNothingAndTheNextRunStartsAfresh) {
  const fs::path first = tmp / "first.db", second = tmp / "second.db";
  for (const auto& [file, sql] : {std::pair{first, "CREATE TABLE fresh (fresh_id INTEGER PRIMARY KEY)"},
                                  std::pair{second, "CREATE TABLE other (other_id INTEGER PRIMARY KEY)"}}) {
    ASSERT_EQ(design::CreateDesignDatabaseFile(file), "");
    Odbc src(platform::testing::OdbcTestEnv::SqliteConnectionString(file));
    ASSERT_TRUE(src.ok());
    ASSERT_TRUE(src.Exec(sql)) << sql;
  }
  const auto r = Run(std::string(kSignIn) + saphen_testing::ImportEveryTable(first.string(), "admin") +
                     "click imper_uB com_cancel\n"
                     "answer ok Import has been interrupted.\n"
                     "click import_tables com_from_db\n"
                     "click odbc_login com_cancel\n"
                     // Signed in to the source, no table chosen: the form
                     // is closed with the design database logged out.
                     "click import_tables com_from_db\n"
                     "fill odbc_login txt_dsn " + first.string() + "\n"
                     "fill odbc_login txt_uid guest\n"
                     "click odbc_login com_ok\n"
                     "click impse_bB com_cancel\n"
                     "answer ok No tables selected for import.\n"
                     "click import_tables com_cancel\n" +
                     saphen_testing::ImportEveryTable(second.string(), "admin") +
                     "click imper_uB com_ok\n"
                     "answer ok Import request completed.\n"
                     "click import_tables com_cancel\n"
                     "menu exit_item\n");
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  std::vector<std::string> work_tables;
  for (const auto& line : ReadLines(tmp / "IMPTABLES.IMP"))
    if (line.rfind("#|#TABLE=", 0) == 0) work_tables.push_back(line.substr(0, line.find("#|#", 3)));
  EXPECT_EQ(work_tables, std::vector<std::string>{"#|#TABLE=other"});
  Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
  ASSERT_TRUE(design.ok());
  EXPECT_EQ(design.Column("SELECT table_name FROM qvd_libdef_relations WHERE table_name IN ('FRESH', 'OTHER')"),
            std::vector<std::string>{"OTHER"});
  std::vector<std::string> tables;
  for (const auto& t : design.Tables("TABLE")) tables.push_back(platform::ToLowerAscii(t));
  EXPECT_EQ(std::count(tables.begin(), tables.end(), "other"), 1);
  EXPECT_EQ(std::count(tables.begin(), tables.end(), "fresh"), 0);
}

}  // namespace
