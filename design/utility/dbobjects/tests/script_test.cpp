// The target type tables and the SQL script generator on the demo
// dictionary KIVROD.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/structure_file.h"
#include "design/utility/dbobjects/create_db.h"
#include "design/utility/dbobjects/sql_script.h"
#include "design/utility/dbobjects/type_tables.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/runtime.h"

namespace {

namespace fs = std::filesystem;
using namespace dbobjects;

struct TypeCase {
  const char* type;
  const char* length;
  const char* decimals;
  const char* sqlserver;
  const char* oracle;
  const char* rdb;
};

// The column types that the three built-in tables give.
TEST(TargetTypeTables, GiveTheColumnTypesOfEachProduct) {
  const TypeCase cases[] = {
      {"A", "255", "0", "char(255)", "CHAR(255)", "CHAR(255)"},
      {"A", "256", "0", "text", "LONG", "CHAR(256)"},
      {"A", "16384", "0", "text", "LONG", "LONG VARCHAR"},
      {"V", "255", "0", "varchar(255)", "VARCHAR2(255)", "VARCHAR(255)"},
      {"V", "2000", "0", "text", "VARCHAR2(2000)", "VARCHAR(2000)"},
      {"V", "2001", "0", "text", "LONG", "VARCHAR(2001)"},
      {"V", "16384", "0", "text", "LONG", "LONG VARCHAR"},
      {"F", "4", "0", "real", "FLOAT", "REAL"},
      {"F", "8", "0", "float", "FLOAT", "DOUBLE PRECISION"},
      {"T", "8", "0", "datetime", "DATE", "DATE"},
      {"I", "2", "0", "smallint", "NUMBER(4,0)", "SMALLINT"},
      {"I", "2", "2", "smallmoney", "NUMBER(4,2)", "DECIMAL(4,2)"},
      {"I", "4", "0", "int", "NUMBER(9,0)", "INTEGER"},
      {"I", "4", "2", "smallmoney", "NUMBER(9,2)", "DECIMAL(9,2)"},
      {"I", "8", "0", "money", "NUMBER(18,0)", "BIGINT"},
      {"I", "8", "3", "money", "NUMBER(18,3)", "DECIMAL(18,3)"},
  };
  const std::string kind = design::gVsDriverKind;
  design::gVsDriverKind = "ODBCdrvSQLite";
  for (const TypeCase& c : cases) {
    using Fill = void (*)(TypeTable&);
    const std::pair<Fill, const char*> targets[] = {{cre_sql_script_FillSqlServerTypes, c.sqlserver},
                                                    {cre_sql_script_FillOracleTypes, c.oracle},
                                                    {cre_sql_script_FillRdbTypes, c.rdb}};
    for (auto [fill, want] : targets) {
      TypeTable table = EmptyTypeTable();
      fill(table);
      TargetTypesInstalled installed(table, "");
      EXPECT_EQ(design::dict_sqlTypeName(c.type, c.length, c.decimals), want)
          << c.type << " " << c.length << "," << c.decimals;
    }
  }
  // An Rdb design database gives the float row a precision.
  design::gVsDriverKind = "ODBCdrvVNX";
  TypeTable oracle = EmptyTypeTable();
  cre_sql_script_FillOracleTypes(oracle);
  {
    TargetTypesInstalled installed(oracle, "\"");
    EXPECT_EQ(design::dict_sqlTypeName("F", "4", "0"), "FLOAT(24)");
    EXPECT_EQ(design::dict_sqlTypeName("F", "8", "0"), "FLOAT(53)");
  }
  design::gVsDriverKind = kind;
}

// Installing a target leaves nothing of the connection's rows showing
// through, and its end puts every cell, every SQL_NAME, the index and the
// quote back.
TEST(TargetTypeTables, InstallReplacesEveryRowAndTheEndRestoresAll) {
  const auto rows_before = design::gVsTypeInfo;
  const auto index_before = design::gViTypeKind;
  const std::string quote_before = design::gVsIdentQuote;
  for (int s = 1; s <= 25; ++s) {
    design::gVsTypeInfo[s][design::kTiSqlName] = "SLOT" + std::to_string(s);
    design::gVsTypeInfo[s][design::kTiTypeName] = "own" + std::to_string(s);
    design::gVsTypeInfo[s][design::kTiPrecision] = "77";
  }
  design::gViTypeKind.fill(9);
  design::gVsIdentQuote = "`";
  const auto rows = design::gVsTypeInfo;
  {
    TypeTable rdb = EmptyTypeTable();
    cre_sql_script_FillRdbTypes(rdb);
    TargetTypesInstalled installed(rdb, "");
    EXPECT_EQ(design::gVsIdentQuote, "");
    EXPECT_EQ(design::gVsTypeInfo[2][design::kTiTypeName], "");
    EXPECT_EQ(design::gVsTypeInfo[2][design::kTiPrecision], "0");
    EXPECT_EQ(design::gVsTypeInfo[2][design::kTiSqlName], "SLOT2");
    EXPECT_EQ(design::gVsTypeInfo[16][design::kTiTypeName], "LIST OF VARBYTE(65513)");
    EXPECT_EQ(design::gVsTypeInfo[16][design::kTiLocalTypeName], "LIST OF VARBYTE(65513)");
    EXPECT_EQ(design::gViTypeKind[7], 24);
  }
  EXPECT_EQ(design::gVsTypeInfo, rows);
  EXPECT_EQ(design::gViTypeKind[1], 9);
  EXPECT_EQ(design::gVsIdentQuote, "`");
  design::gVsTypeInfo = rows_before;
  design::gViTypeKind = index_before;
  design::gVsIdentQuote = quote_before;
}

TEST(ScriptNames, BareNamesAreRefusedUnlessPlainAndNoNameMayBreakALine) {
  struct Case {
    const char* name;
    const char* quote;
    bool ok;
  } cases[] = {
      {"customer", "", true},     {"cu_total$#1", "", true},  {"my table", "", false},
      {"x int); DROP", "", false}, {"a\"b", "", false},        {"my table", "\"", true},
      {"a\"b", "\"", true},       {"a\r\nGO", "\"", false},    {"a\tb", "\"", false},
      {"", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IdentifierRefusal(c.name, c.quote).empty(), c.ok) << c.name << " quote " << c.quote;
}

// A refusal names its real reason: a target with a quote (PostgreSQL's is
// '"') is never told it has none.
TEST(ScriptNames, ARefusalGivesItsRealReason) {
  EXPECT_EQ(IdentifierRefusal("my table", ""),
            "The name 'my table' cannot be written without quotes: the target database has no identifier quote "
            "character.");
  EXPECT_EQ(BareTableNameRefusal("order-line"),
            "The name 'order-line' cannot be written without quotes: the names of the table's constraints and "
            "indexes are made from it.");
  EXPECT_EQ(BareTableNameRefusal("order_line"), "");
  EXPECT_EQ(IdentifierRefusal("a\nb", "\""), "The name 'a\nb' holds a control character.");
}

std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << path << ": a line without CR LF: " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

fs::path Golden(const std::string& name) {
  const char* root = std::getenv("PRAVIK_SOURCE_DIR");
  return fs::path(root && *root ? root : PRAVIK_SOURCE_DIR) / "design" / "utility" / "dbobjects" / "tests" /
         "golden" / name;
}

class Scripts : public module_parts::testing::KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    design::gVsAppTitle = "PRAVIK, Utility";
    design::gVsDataset = "KIVROD";
    setenv("TZ", "UTC", 1);
    tzset();
    clock_.Set(std::chrono::system_clock::time_point{std::chrono::seconds{1700000000}});
  }

  // A view over CUSTOMER and COMPANY, joined by the foreign key.
  void AddView() {
    ExecOk("INSERT INTO qvd_libdef_relations (table_name, table_type, table_name_long) VALUES ('CUST_LIST', 'V', ' ')");
    ExecOk("INSERT INTO qvd_libdef_views (view_name, table_name, comment_text, description, single_table) "
           "VALUES ('CUST_LIST', 'CUSTOMER', 'Customers', 'Customers with companies', 'N')");
    ExecOk("INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) "
           "VALUES ('CUST_LIST', 'CUSTOMER', 'CUSTOMER_ID', 'CUSTOMER_ID')");
    ExecOk("INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) "
           "VALUES ('CUST_LIST', 'COMPANY', 'CO_PHONE_NO', 'CO_PHONE_NO')");
    ASSERT_EQ(design::ODBC_commit(), 0);
  }

  // The foreign-key table without its index: it gives its rows as they
  // were stored, so a key inserted now comes last.
  void KeysInStoredOrder() {
    ExecOk("ALTER TABLE qvd_libdef_unitykeys RENAME TO old_unitykeys");
    ExecOk("CREATE TABLE qvd_libdef_unitykeys AS SELECT * FROM old_unitykeys");
    ExecOk("DROP TABLE old_unitykeys");
  }

  // One more foreign key of RESERVATION, the one the design database gives
  // last.
  void AddReservationKeyLast(const std::string& target, const std::string& column) {
    KeysInStoredOrder();
    ExecOk("INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1) "
           "VALUES ('RESERVATION', '" + target + "', '" + column + "')");
    ASSERT_EQ(design::ODBC_commit(), 0);
    ASSERT_EQ(Column("SELECT target_table FROM qvd_libdef_unitykeys WHERE source_table = 'RESERVATION'").back(),
              target);
  }

  std::string Generate(const std::string& mode, const std::string& dbms, const std::string& quote,
                       void (*fill)(TypeTable&)) {
    const fs::path file = tmp / ("script_" + mode + ".sql");
    TypeTable table = EmptyTypeTable();
    fill(table);
    std::string result;
    {
      TargetTypesInstalled installed(table, quote);
      sqlgen_generate(mode, "admin", "", dbms, "", "", file.string(), result);
    }
    EXPECT_EQ(result, "Y");
    if (result != "Y")
      for (const auto& b : boxes) ADD_FAILURE() << b.prompt;
    return file.string();
  }

  platform::ManualClock clock_;
  platform::ScopedClock scoped_{&clock_};
};

// The scripts of the demo dictionary for the three products: the header
// block, then the statements that the golden files hold.
TEST_P(Scripts, DemoDictionaryScriptsMatchTheGoldenFiles) {
  AddView();
  // The foreign keys come in the order the design database gives them. The
  // golden files hold them in the order of their targets, which SQLite's key
  // index gives; a PostgreSQL table gives its rows as stored, so they are
  // stored in that order.
  ExecOk("CREATE TABLE sorted_unitykeys AS SELECT * FROM qvd_libdef_unitykeys ORDER BY source_table, target_table");
  ExecOk("DELETE FROM qvd_libdef_unitykeys");
  ExecOk("INSERT INTO qvd_libdef_unitykeys SELECT * FROM sorted_unitykeys ORDER BY source_table, target_table");
  ExecOk("DROP TABLE sorted_unitykeys");
  ASSERT_EQ(design::ODBC_commit(), 0);
  struct Kind {
    const char* mode;
    const char* dbms;
    const char* quote;
    void (*fill)(TypeTable&);
    const char* golden;
    const char* start;
    const char* title;
  } kinds[] = {
      {"SRV_SCRIPT", "Microsoft SQL Server", "", cre_sql_script_FillSqlServerTypes, "kivrod_sqlserver.sql", "/*",
       "PRAVIK, SQL Script for SQLServer"},
      {"ORA_SCRIPT", "Oracle7", "\"", cre_sql_script_FillOracleTypes, "kivrod_oracle.sql", "/*",
       "PRAVIK, SQL Script for Oracle"},
      {"RDB_SCRIPT", "Rdb", "", cre_sql_script_FillRdbTypes, "kivrod_rdb.sql", "!", "PRAVIK, SQL Script for Rdb"},
  };
  for (const Kind& k : kinds) {
    const std::vector<std::string> lines = ReadLines(Generate(k.mode, k.dbms, k.quote, k.fill));
    ASSERT_GT(lines.size(), 9u) << k.mode;
    const std::string end = std::string(k.start) == "!" ? " " : "*/";
    std::string title = std::string(21, ' ') + k.title;
    title.resize(77, ' ');
    EXPECT_EQ(lines[0], k.start + std::string(100, '*') + end);
    EXPECT_EQ(lines[1], k.start + title + end);
    EXPECT_EQ(lines[3], k.start + std::string(" Generated by User: admin ") + end);
    EXPECT_EQ(lines[4], k.start + std::string(" Generation Date:   23-11-14 22:13:20 ") + end);
    EXPECT_EQ(lines[5], k.start + std::string(" Design Dataset:    KIVROD ") + end);
    EXPECT_EQ(lines[8], lines[0]);
    const std::vector<std::string> body(lines.begin() + 9, lines.end());
    const std::vector<std::string> golden = ReadLines(Golden(k.golden));
    EXPECT_EQ(body, golden) << k.mode;
    if (const char* dump = std::getenv("PRAVIK_DUMP_SCRIPTS"); dump && *dump) {
      std::ofstream out(fs::path(dump) / k.golden, std::ios::binary);
      for (const auto& l : body) out << l << "\r\n";
    }
  }
}

// A dictionary whose objects refer to each other in a circle writes nothing.
TEST_P(Scripts, ACircleOfForeignKeysFailsWithoutAFile) {
  ExecOk("INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1) "
         "VALUES ('COMPANY', 'RESERVATION', 'COMP_NAME_ID')");
  ASSERT_EQ(design::ODBC_commit(), 0);
  const fs::path file = tmp / "circle.sql";
  std::string result;
  sqlgen_generate("ORA_SCRIPT", "admin", "", "Oracle7", "", "", file.string(), result);
  EXPECT_EQ(result, "N");
  EXPECT_FALSE(fs::exists(file));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().prompt,
            "Unable to resolve Foreign Key references for all Tables and Views defined in the design.");
}

// The foreign keys of a table are written in the order the design database
// gives them, and the ACCESS constraints are numbered in that order: a key
// stored last comes last, though its target sorts first.
TEST_P(Scripts, ForeignKeysComeInTheOrderTheDatabaseGivesThem) {
  KeysInStoredOrder();
  ExecOk("INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1) "
         "VALUES ('RESERVATION', 'COMPANY', 'CUSTOMER_ID')");
  ASSERT_EQ(design::ODBC_commit(), 0);
  const std::vector<std::string> given =
      Column("SELECT target_table FROM qvd_libdef_unitykeys WHERE source_table = 'RESERVATION'");
  ASSERT_EQ(given.size(), 5u);
  ASSERT_EQ(given.back(), "COMPANY");
  const std::vector<std::string> lines =
      ReadLines(Generate("ODBCEXEC", "ACCESS", "", cre_sql_script_FillSqlServerTypes));
  std::vector<std::string> constraints, targets;
  bool in_table = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("CREATE TABLE ", 0) == 0) in_table = lines[i].find("reservation") != std::string::npos;
    if (!in_table) continue;
    if (lines[i].find("_FKEY") != std::string::npos) constraints.push_back(lines[i]);
    if (lines[i] == "   REFERENCES " && i + 1 < lines.size()) targets.push_back(platform::Trim(lines[i + 1]));
  }
  ASSERT_EQ(constraints.size(), 5u) << ::testing::PrintToString(lines);
  ASSERT_EQ(targets.size(), 5u);
  for (std::size_t n = 0; n < 5; ++n) {
    EXPECT_EQ(constraints[n], " , CONSTRAINT reservation_FKEY" + std::to_string(n + 1) + " FOREIGN KEY (");
    EXPECT_EQ(platform::ToLowerAscii(targets[n]), platform::ToLowerAscii(given[n]) + " (") << n;
  }
  EXPECT_EQ(platform::ToLowerAscii(targets.back()), "company (") << "the key stored last";
}

// A foreign key to a view is left out but keeps its number among the ACCESS
// constraints; a key whose first column is blank starts its column line
// with the separator of the second.
TEST_P(Scripts, AKeyToAViewKeepsItsNumberAndABlankFirstColumnLeavesItsSeparator) {
  AddView();
  KeysInStoredOrder();
  ExecOk("INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1) "
         "VALUES ('RESERVATION', 'CUST_LIST', 'CUSTOMER_ID')");
  ExecOk("INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1) "
         "VALUES ('RESERVATION', 'CUSTOMER', 'CUSTOMER_ID')");
  ASSERT_EQ(design::ODBC_commit(), 0);
  ASSERT_EQ(Column("SELECT target_table FROM qvd_libdef_unitykeys WHERE source_table = 'RESERVATION'").size(), 6u);
  auto table_lines = [](const std::vector<std::string>& lines, const std::string& needle) {
    std::vector<std::string> found;
    bool in_table = false;
    for (const auto& l : lines) {
      if (l.rfind("CREATE ", 0) == 0 || l.rfind("EXECUTE ", 0) == 0)
        in_table = l.find("reservation") != std::string::npos;
      if (in_table && l.find(needle) != std::string::npos) found.push_back(l);
    }
    return found;
  };
  const std::vector<std::string> access =
      table_lines(ReadLines(Generate("ODBCEXEC", "ACCESS", "", cre_sql_script_FillSqlServerTypes)), "_FKEY");
  std::vector<std::string> expected;
  for (int n : {1, 2, 3, 4, 6})
    expected.push_back(" , CONSTRAINT reservation_FKEY" + std::to_string(n) + " FOREIGN KEY (");
  EXPECT_EQ(access, expected);

  ExecOk("INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1, key_column_2) "
         "VALUES ('RESERVATION', 'COMPANY', ' ', 'CUSTOMER_ID')");
  ASSERT_EQ(design::ODBC_commit(), 0);
  const std::vector<std::string> lines =
      ReadLines(Generate("SRV_SCRIPT", "Microsoft SQL Server", "", cre_sql_script_FillSqlServerTypes));
  const auto at = std::find(lines.begin(), lines.end(), "EXECUTE sp_foreignkey reservation,company,");
  ASSERT_NE(at, lines.end()) << ::testing::PrintToString(lines);
  ASSERT_LT(at + 2, lines.end());
  EXPECT_EQ(at[1], "       , customer_id");
  EXPECT_EQ(at[2], "GO");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "EXECUTE sp_foreignkey reservation,cust_list,"), 0);
}

// The statements of one table by target: SITE with a key of three columns
// and one foreign key to COMPANY, then without a key and without foreign
// keys.
TEST_P(Scripts, TheStatementsOfATableFollowItsTarget) {
  ExecOk("UPDATE qvd_libdef_fields SET key_part_1 = '2' WHERE table_name = 'SITE' AND column_name = 'SI_NAME'");
  ExecOk("UPDATE qvd_libdef_fields SET key_part_1 = '3' WHERE table_name = 'SITE' AND column_name = 'SI_STREET'");
  ExecOk("DELETE FROM qvd_libdef_unitykeys WHERE source_table = 'SITE'");
  ExecOk("INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1) "
         "VALUES ('SITE', 'COMPANY', 'SI_NAME')");
  ASSERT_EQ(design::ODBC_commit(), 0);
  struct Case {
    const char* dbms;
    const char* quote;
    const char* terminator;
    std::vector<std::string> keyed, bare;
  };
  const std::vector<std::string> oracle_create{"CREATE TABLE \"site\"(", "       \"site_id\"  CHAR(2),",
                                               "       \"si_name\"  CHAR(25)"};
  const std::vector<std::string> create{"CREATE TABLE site(", "       site_id  CHAR(2),", "       si_name  CHAR(25)"};
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::string> index{"CREATE UNIQUE INDEX site_IND_1 ON site (", "       site_id,",
                                       "       si_name,", "       si_street", " )", "GO"};
  const Case cases[] = {
      {"Oracle7", "\"", "/",
       join(oracle_create, {" , PRIMARY KEY (", "       \"site_id\",", "       \"si_name\",", "       \"si_street\")",
                            " , FOREIGN KEY (", "       \"si_name\") ", "   REFERENCES ", "       \"company\" (",
                            "       \"comp_name_id\") ", " )", "/"}),
       join(oracle_create, {" )", "/"})},
      {"Microsoft SQL Server", "", "GO",
       join(join(create, {" )", "GO", "EXECUTE sp_primarykey site,", "       site_id,", "       si_name,",
                          "       si_street", "GO", "EXECUTE sp_foreignkey site,company,", "       si_name", "GO"}),
            index),
       join(create, {" )", "GO"})},
      {"ACCESS", "", "GO",
       join(join(create, {" , CONSTRAINT site_PKEY PRIMARY KEY (", "       site_id,", "       si_name,",
                          "       si_street)", " , CONSTRAINT site_FKEY1 FOREIGN KEY (", "       si_name) ",
                          "   REFERENCES ", "       company (", "       comp_name_id) ", " )", "GO"}),
            index),
       join(create, {" )", "GO"})},
  };
  auto write = [this](const Case& c, const std::string& name) {
    const std::string quote = design::gVsIdentQuote;
    design::gVsIdentQuote = c.quote;
    const std::string q = c.quote;
    ScriptFile file;
    file.path = (tmp / name).string();
    EXPECT_TRUE(file.out.CreateBeside(file.path));
    sqlgen_writeObject(c.terminator, c.dbms, "TABLE", "SITE",
                       "CREATE TABLE " + q + "site" + q + "(" + q + "site_id" + q + "  CHAR(2)," + q + "si_name" + q +
                           "  CHAR(25))",
                       file);
    EXPECT_TRUE(file.out.Commit(file.path));
    design::gVsIdentQuote = quote;
    return ReadLines(file.path);
  };
  const std::size_t before = boxes.size();
  for (const Case& c : cases) EXPECT_EQ(write(c, "keyed.sql"), c.keyed) << c.dbms;
  ExecOk("UPDATE qvd_libdef_fields SET key_part_1 = '0' WHERE table_name = 'SITE'");
  ExecOk("DELETE FROM qvd_libdef_unitykeys WHERE source_table = 'SITE'");
  ASSERT_EQ(design::ODBC_commit(), 0);
  for (const Case& c : cases) EXPECT_EQ(write(c, "bare.sql"), c.bare) << c.dbms;
  EXPECT_EQ(boxes.size(), before);
}

// A table whose last foreign key points to a view: the look-up of the
// target's type is ended like every other read, so no read transaction
// stays open after the keys. A PostgreSQL transaction left open keeps its
// lock on the table it read.
TEST_P(Scripts, AKeySkippedForItsViewLeavesNoReadOpen) {
  if (!IsPostgres()) GTEST_SKIP() << "an open read shows as a lock on PostgreSQL";
  AddView();
  ASSERT_NO_FATAL_FAILURE(AddReservationKeyLast("CUST_LIST", "CUSTOMER_ID"));
  const std::string locks =
      "SELECT count(*) FROM pg_locks WHERE pid = pg_backend_pid() AND relation = 'qvd_libdef_relations'::regclass";
  ASSERT_EQ(design::ODBC_rollback(), 0);
  ASSERT_EQ(Column(locks), std::vector<std::string>{"0"});
  ASSERT_EQ(design::ODBC_rollback(), 0);
  for (const char* dbms : {"Oracle7", "Microsoft SQL Server"}) {
    SCOPED_TRACE(dbms);
    ScriptFile file;
    file.path = (tmp / "keys.sql").string();
    ASSERT_TRUE(file.out.CreateBeside(file.path));
    const std::size_t before = boxes.size();
    sqlgen_writeForeignKeys(dbms, "RESERVATION", file);
    EXPECT_EQ(boxes.size(), before);
    EXPECT_EQ(Column(locks), std::vector<std::string>{"0"});
    ASSERT_EQ(design::ODBC_rollback(), 0);
  }
}

// A foreign key on a column its table does not have: the look-up of the
// column finds no row, which is told like a failed read and ends the
// table's foreign keys; the statement is closed and the run goes on.
TEST_P(Scripts, AForeignKeyOnAColumnTheTableLacksEndsItsForeignKeys) {
  ASSERT_NO_FATAL_FAILURE(AddReservationKeyLast("COMPANY", "NO_SUCH"));
  const std::size_t before = boxes.size();
  const std::vector<std::string> lines = ReadLines(Generate("ORA_SCRIPT", "Oracle7", "\"", cre_sql_script_FillOracleTypes));
  EXPECT_EQ(boxes.size(), before + 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(platform::forms::Screen().MousePointer(), platform::forms::vbDefault);
  std::size_t start = 0, end = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("CREATE TABLE \"reservation\"", 0) == 0) start = i;
    if (start > 0 && end == 0 && lines[i] == "/") end = i;
  }
  ASSERT_GT(end, start) << ::testing::PrintToString(lines);
  const std::vector<std::string> statement(lines.begin() + start, lines.begin() + end + 1);
  const std::string text = ::testing::PrintToString(statement);
  EXPECT_EQ(text.find("no_such"), std::string::npos) << text;
  ASSERT_GE(statement.size(), 3u);
  EXPECT_EQ(statement[statement.size() - 3], " , FOREIGN KEY (") << text;
  EXPECT_EQ(statement[statement.size() - 2], " )") << text;
}

// A column name that cannot be written bare leaves its table out of a
// script for a product without a quote character, with a message; the
// script for a product with one quotes it, doubling the quote inside.
TEST_P(Scripts, ANameThatCannotBeWrittenLeavesItsTableOut) {
  ExecOk("UPDATE qvd_libdef_fields SET col_name_long = 'note\"); DROP TABLE x; --' "
         "WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'");
  ASSERT_EQ(design::ODBC_commit(), 0);
  // The run goes on under the caller's hourglass, the message included.
  platform::forms::Screen().SetMousePointer(platform::forms::vbHourglass);
  platform::forms::GetJournal().Clear();
  const std::string bare = Generate("SRV_SCRIPT", "Microsoft SQL Server", "", cre_sql_script_FillSqlServerTypes);
  EXPECT_EQ(platform::forms::Screen().MousePointer(), platform::forms::vbHourglass);
  for (const auto& b : platform::forms::GetJournal().boxes())
    EXPECT_EQ(b.mouse_pointer, platform::forms::vbHourglass) << b.prompt;
  platform::forms::Screen().SetMousePointer(platform::forms::vbDefault);
  std::ifstream in(bare, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("CREATE TABLE customer"), std::string::npos);
  EXPECT_EQ(text.find("DROP"), std::string::npos);
  EXPECT_NE(text.find("CREATE TABLE company"), std::string::npos);
  bool told = false;
  for (const auto& b : boxes) told = told || b.prompt.find("Unable to create script for Table 'customer'.") == 0;
  EXPECT_TRUE(told);

  const std::string quoted = Generate("ORA_SCRIPT", "Oracle7", "\"", cre_sql_script_FillOracleTypes);
  const std::vector<std::string> lines = ReadLines(quoted);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "       \"note\"\"); DROP TABLE x; --\"  CHAR(20)"), lines.end());
}

INSTANTIATE_TEST_SUITE_P(Dbms, Scripts,
                         ::testing::Values(design::testing::Dbms::kSqlite, design::testing::Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
