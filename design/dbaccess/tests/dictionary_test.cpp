// The dictionary common library: type texts, date literals, identifiers,
// prototype-table DDL, start positions, the design import, the foreign-key
// paths, and the loader's table creation and row loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/structure_file.h"
#include "design/dbaccess/views.h"
#include "design/dbaccess/tests/db_fixture.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/forms/runtime.h"

namespace design {
namespace {

namespace fs = std::filesystem;
using testing::DbTest;
using testing::Dbms;

std::array<std::string, 13> TypeRow(const char* name, const char* type, const char* precision) {
  return {name, type, precision, "", "", "", "1", "0", "3", "", "0", "0", name};
}

TEST(SqlTypeName, FollowsTheDriversTypesPerStorageKind) {
  gVsDriverKind.clear();
  FillTypeTable({TypeRow("char", "1", "255"), TypeRow("varchar", "12", "255"), TypeRow("text", "-1", "65535"),
                 TypeRow("int", "4", "10"), TypeRow("smallint", "5", "5"), TypeRow("decimal", "3", "38"),
                 TypeRow("smallmoney", "3", "10"), TypeRow("float", "6", "15"), TypeRow("real", "7", "7"),
                 TypeRow("datetime", "11", "23")});
  EXPECT_EQ(dict_sqlTypeName("A", "20", ""), "char(20)");
  EXPECT_EQ(dict_sqlTypeName("A", "300", ""), "text");
  EXPECT_EQ(dict_sqlTypeName("V", "40", ""), "varchar(40)");
  EXPECT_EQ(dict_sqlTypeName("I", "2", "0"), "smallint");
  EXPECT_EQ(dict_sqlTypeName("I", "4", "0"), "int");
  EXPECT_EQ(dict_sqlTypeName("I", "4", "2"), "smallmoney");  // kind 9 is a money type: no suffix
  EXPECT_EQ(dict_sqlTypeName("I", "8", "2"), "decimal(18,2)");
  EXPECT_EQ(dict_sqlTypeName("I", "3", "0"), "");
  EXPECT_EQ(dict_sqlTypeName("F", "4", ""), "real");
  EXPECT_EQ(dict_sqlTypeName("F", "8", ""), "float");
  EXPECT_EQ(dict_sqlTypeName("T", "", ""), "datetime");
  EXPECT_EQ(dict_sqlTypeName("X", "1", ""), "");
  gVsDriverKind = "ODBCdrvVNX";
  EXPECT_EQ(dict_sqlTypeName("F", "8", ""), "float(53)");
  gVsDriverKind.clear();
  // Without a long text type the fixed type takes the length.
  FillTypeTable({TypeRow("char", "1", "255"), TypeRow("varchar", "12", "255"), TypeRow("int", "4", "10")});
  EXPECT_EQ(dict_sqlTypeName("A", "300", ""), "char(300)");
  EXPECT_EQ(dict_sqlTypeName("I", "4", "2"), "varchar(11)");
}

TEST(NowLiteral, IsIsoOrTheRdbFormWithAnEnglishMonth) {
  std::tm t{};
  t.tm_year = 124, t.tm_mon = 2, t.tm_mday = 4, t.tm_hour = 5, t.tm_min = 6, t.tm_sec = 7, t.tm_isdst = -1;
  platform::ManualClock clock(std::chrono::system_clock::from_time_t(std::mktime(&t)));
  platform::ScopedClock scoped(&clock);
  std::string text;
  gVsDriverKind.clear();
  dict_sqlNowLiteral(text, 1);
  EXPECT_EQ(text, "2024-03-04 05:06:07");
  text = "INSERT INTO t VALUES ('a'";
  dict_sqlNowLiteral(text, 0);
  EXPECT_EQ(text, "INSERT INTO t VALUES ('a','2024-03-04 05:06:07'");
  gVsDriverKind = "ODBCdrvVNX";
  dict_sqlNowLiteral(text, 1);
  EXPECT_EQ(text, "04-MAR-2024 05:06:07");
  EXPECT_EQ(gVsDateLiteral, text);
  EXPECT_EQ(LatestUpdateParameter(), "{ts '2024-03-04 05:06:07.00'}*|*SQL_TIMESTAMP%|%8");
  gVsDriverKind.clear();
  EXPECT_EQ(LatestUpdateParameter(), "2024-03-04 05:06:07*|*SQL_CHAR%|%19");
}

TEST(Identifiers, LettersDigitsAndInnerUnderscores) {
  struct Case {
    const char* text;
    const char* flag;
  } cases[] = {{"A_1", "Y"}, {"a1", "Y"}, {"", "N"}, {"1A", "N"}, {"_A", "N"}, {"A_", "N"}, {"A-B", "N"}, {"A B", "N"}};
  for (const auto& c : cases) {
    std::string flag;
    dict_chkIdentifier(c.text, flag);
    EXPECT_EQ(flag, c.flag) << c.text;
  }
  // A key that is let through sounds nothing; a swallowed one beeps.
  auto beeps = [] {
    const auto& journal = platform::forms::GetJournal().entries();
    return std::count_if(journal.begin(), journal.end(),
                         [](const auto& e) { return e.kind == platform::forms::JournalKind::Beep; });
  };
  for (int key : {int('0'), int('9'), 8, 9, 13}) {
    int k = key;
    platform::forms::GetJournal().Clear();
    dict_keyDigitsOnly(k);
    EXPECT_EQ(k, key);
    EXPECT_EQ(beeps(), 0) << key;
  }
  for (int key : {int('A'), int('-'), int('.'), int(' ')}) {
    int k = key;
    platform::forms::GetJournal().Clear();
    dict_keyDigitsOnly(k);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(beeps(), 1) << key;
  }
}

// A design database created from NEW_DSET.IMP for each test.
class DesignDb : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped()) return;
    Connect();
    gVsStructFilePath = std::string(PRAVIK_SOURCE_DIR) + "/design/templates/DSETINFO/NEW_DSET";
    ASSERT_EQ(ODBC_loadTableStructureFile("DATA_TO_DBASE"), 0);
    boxes.clear();
  }
  void LoadFile(const std::vector<std::string>& lines, const std::string& mode, int expected = 0) {
    {
      std::ofstream out(tmp / "F.IMP", std::ios::binary);
      out << platform::JoinCrlf(lines);
    }
    gVsStructFilePath = (tmp / "F").string();
    ASSERT_EQ(ODBC_loadTableStructureFile(mode), expected);
  }
  ResultArray Query(const std::string& sql) {
    ResultArray r;
    int rc = Exec(sql, &r);
    EXPECT_TRUE(rc == 0 || rc == 100) << sql << gVsOdbcErrorText;
    return r;
  }
  std::string One(const std::string& sql, const std::string& column) { return ResultColStr(Query(sql), column); }
  // The columns of a table as the catalog export writes them: "name TYPE".
  std::vector<std::string> CatalogColumns(const std::string& table) {
    TextArray all;
    EXPECT_EQ(ODBC_listTables(all), 0);
    gVsStructFilePath = (tmp / "CATALOG").string();
    EXPECT_EQ(ODBC_createTableStructureFile({"", table}, ""), 0);
    std::vector<std::string> lines, out;
    EXPECT_TRUE(ReadStructFileLines(gVsStructFilePath + ".IMP", lines));
    for (const auto& l : lines)
      if (ClassifyStructLine(l) == StructLineKind::kColumn)
        out.push_back(ParseColumnLine(l).name + " " + ParseColumnLine(l).data_type);
    return out;
  }
  // Whether the catalog lists a view of that name.
  bool ViewInCatalog(std::string name) {
    SQLHSTMT h = SQL_NULL_HSTMT;
    EXPECT_EQ(SQLAllocStmt(gVlHdbc, &h), SQL_SUCCESS);
    std::string type = "VIEW";
    ResultArray r;
    SQLSMALLINT cols = 0;
    if (SQL_SUCCEEDED(SQLTables(h, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(name.data()),
                                static_cast<SQLSMALLINT>(name.size()), reinterpret_cast<SQLCHAR*>(type.data()),
                                static_cast<SQLSMALLINT>(type.size()))) &&
        SQL_SUCCEEDED(SQLNumResultCols(h, &cols)))
      pODBC_getResultFromCursorRowByRow(h, cols, 0, 0, r);
    SQLFreeStmt(h, SQL_DROP);
    ODBC_rollback();
    return r.UpperRow() >= 1;
  }
  int Count(const std::string& table, const std::string& where = "") {
    ResultArray r = Query("SELECT COUNT(*) AS n FROM " + table + (where.empty() ? "" : " WHERE " + where));
    return std::stoi(std::string(r.Get(1, 1)));
  }
  void AddTable(const std::string& name, const std::string& type = "T") {
    StatementDescriptor d;
    ResultArray r;
    ASSERT_EQ(ODBC_execSQLParams(d, "INSERT INTO qvd_libdef_relations (table_name, table_type) VALUES (?, ?)",
                                 {"", CharParameter(name, 20), CharParameter(type, 1)}, r),
              0);
  }
  void AddField(const std::string& table, const std::string& column, const std::string& key, int stored,
                const std::string& ref_target = "") {
    StatementDescriptor d;
    ResultArray r;
    ASSERT_EQ(ODBC_execSQLParams(d,
                                 "INSERT INTO qvd_libdef_fields (table_name, column_name, key_part_1, char_stored, "
                                 "storage_type, decimals, col_name_long, start_pos_asc, start_pos, foreign_key_ref, "
                                 "target_table) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                                 {"", CharParameter(table, 20), CharParameter(column, 15), CharParameter(key, 1),
                                  IntegerParameter(stored), CharParameter("A", 1), IntegerParameter(0),
                                  CharParameter(" ", 31), CharParameter("9999", 4), IntegerParameter(9999),
                                  CharParameter(ref_target.empty() ? "N" : "Y", 1), CharParameter(ref_target, 20)},
                                 r),
              0);
  }
  void AddForeignKey(const std::string& source, const std::string& target, const std::string& column) {
    StatementDescriptor d;
    ResultArray r;
    ASSERT_EQ(ODBC_execSQLParams(d,
                                 "INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1) "
                                 "VALUES (?,?,?)",
                                 {"", CharParameter(source, 20), CharParameter(target, 20), CharParameter(column, 15)},
                                 r),
              0);
  }
  std::string Path(const std::string& from, const std::string& to) {
    ResultArray r = Query("SELECT interm_table, key1_src_table, key1_int_table FROM qvd_libdef_unity WHERE table_name = '" +
                          from + "' AND target_table = '" + to + "'");
    if (r.UpperRow() < 1) return "none";
    return platform::Trim(ResultColStr(r, "interm_table")) + "|" + platform::Trim(ResultColStr(r, "key1_src_table")) +
           "|" + platform::Trim(ResultColStr(r, "key1_int_table"));
  }
};

TEST_P(DesignDb, StartPositionsPutTheKeyColumnsFirst) {
  AddField("T1", "N", "0", 10);
  AddField("T1", "K1", "1", 4);
  AddField("T1", "K2", "2", 2);
  ExecOk("UPDATE qvd_libdef_fields SET start_pos_asc = '0001' WHERE column_name = 'N'");
  ExecOk("UPDATE qvd_libdef_fields SET start_pos_asc = '0002' WHERE column_name = 'K1'");
  ExecOk("UPDATE qvd_libdef_fields SET start_pos_asc = '0003' WHERE column_name = 'K2'");
  dict_calcStartPositions("T1");
  ASSERT_EQ(ODBC_commit(), 0);
  ResultArray r = Query("SELECT column_name, start_pos, start_pos_asc FROM qvd_libdef_fields WHERE table_name = 'T1' "
                        "ORDER BY start_pos_asc");
  ASSERT_EQ(r.UpperRow(), 3);
  TextArray names = ResultColArr(r, "column_name"), pos = ResultColArr(r, "start_pos"),
            asc = ResultColArr(r, "start_pos_asc");
  EXPECT_EQ(names[1] + pos[1] + asc[1], "N70001");
  EXPECT_EQ(names[2] + pos[2] + asc[2], "K110011");
  EXPECT_EQ(names[3] + pos[3] + asc[3], "K250015");
}

TEST_P(DesignDb, PrototypeTableIsCreatedFromTheDictionary) {
  AddField("CUST", "ID", "1", 4);
  AddField("CUST", "NAME", "0", 30);
  ExecOk("UPDATE qvd_libdef_fields SET storage_type = 'I', start_pos_asc = '0001' WHERE column_name = 'ID'");
  ExecOk("UPDATE qvd_libdef_fields SET start_pos_asc = '0002' WHERE column_name = 'NAME'");
  StatementDescriptor d;
  std::string text;
  ASSERT_EQ(dict_execTableDDL("NEWDBCREATETABLE", "cust", "cust", text, "", "", d), 0);
  EXPECT_EQ(text, "CREATE TABLE \"cust\"(\"id\"  " + dict_sqlTypeName("I", "4", "0") + ",\"name\"  " +
                      dict_sqlTypeName("A", "30", "0") + ")");
  ASSERT_EQ(dict_execTableDDL("DROPCREATETABLE", "CUST", "cust", text, "", "", d), 0);
  ASSERT_EQ(ODBC_commit(), 0);
  ExecOk("INSERT INTO cust (id, name) VALUES (1, 'x')");
  EXPECT_EQ(Count("cust"), 1);
  // Both DBMSs take ADD and DROP: a type change drops the column and adds
  // it anew, a dropped column leaves the table, and the catalog shows it.
  EXPECT_EQ(CatalogColumns("cust"), (std::vector<std::string>{"id INTEGER", "name CHAR(30)"}));
  EXPECT_EQ(dict_execTableDDL("ALTER", "CUST", "cust", text, "name", dict_sqlTypeName("V", "40", "0"), d), 0)
      << gVsOdbcErrorText;
  ASSERT_EQ(ODBC_commit(), 0);
  EXPECT_EQ(CatalogColumns("cust"), (std::vector<std::string>{"id INTEGER", "name VARYING(40)"}));
  EXPECT_EQ(dict_execTableDDL("DROP", "CUST", "cust", text, "name", "", d), 0) << gVsOdbcErrorText;
  ASSERT_EQ(ODBC_commit(), 0);
  EXPECT_EQ(CatalogColumns("cust"), (std::vector<std::string>{"id INTEGER"}));
  EXPECT_EQ(Count("cust"), 1);
  EXPECT_EQ(dict_execTableDDL("DROPCREATETABLE", "NONE", "none_t", text, "", "", d), -1);
}

TEST_P(DesignDb, DesignImportMakesDictionaryRowsAndPaths) {
  LoadFile({"#|#TABLE=customer#|#SHORTNAME=#|#DESCR=Customers",
            "#|#COLUMN=cust_id#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=1",
            "#|#COLUMN=name#|#SHORTNAME=#|#DESCR=Name#|#DATATYPE=CHAR(80)#|#SCALE=0#|#PRIMKEY=0",
            "#|#COLUMN=note#|#SHORTNAME=#|#DESCR=#|#DATATYPE=VARYING(40000)#|#SCALE=0#|#PRIMKEY=0",
            "#|#COLUMN=born#|#SHORTNAME=#|#DESCR=#|#DATATYPE=DATE#|#SCALE=0#|#PRIMKEY=0",
            "#|#COLUMN=rate#|#SHORTNAME=#|#DESCR=#|#DATATYPE=DOUBLE#|#SCALE=4#|#PRIMKEY=0",
            "#|#TABLE=orders#|#SHORTNAME=#|#DESCR=",
            "#|#COLUMN=order_id#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=2#|#PRIMKEY=1",
            "#|#COLUMN=cust_id#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=0",
            "#|#FKTABLE=customer#|#SRCCOL1=cust_id", "*|*1*|*1",
            "#|#TABLE=items#|#SHORTNAME=itm#|#DESCR=",
            "#|#COLUMN=item_id#|#SHORTNAME=#|#DESCR=#|#DATATYPE=WORD#|#SCALE=0#|#PRIMKEY=1",
            "#|#FKTABLE=orders#|#SRCCOL1=item_id",
            "#|#TABLE=odd#|#SHORTNAME=#|#DESCR=",
            "#|#COLUMN=x#|#SHORTNAME=#|#DESCR=#|#DATATYPE=NUMERIC#|#SCALE=0#|#PRIMKEY=1",
            "#|#TABLE=nokey#|#SHORTNAME=#|#DESCR=",
            "#|#COLUMN=x#|#SHORTNAME=#|#DESCR=#|#DATATYPE=WORD#|#SCALE=0#|#PRIMKEY=0"},
           "META_TO_DESIGN");
  EXPECT_EQ(Count("qvd_libdef_relations"), 4);  // "odd" has a type outside the eight words
  EXPECT_EQ(One("SELECT table_name_long FROM qvd_libdef_relations WHERE table_name = 'ITM'", "table_name_long"),
            "items");
  EXPECT_EQ(One("SELECT comment_text FROM qvd_libdef_relations WHERE table_name = 'CUSTOMER'", "comment_text"),
            "Customers");
  ResultArray name = Query("SELECT * FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' AND column_name = 'NAME'");
  EXPECT_EQ(ResultColStr(name, "char_input"), "60");
  EXPECT_EQ(ResultColStr(name, "char_stored"), "80");
  EXPECT_EQ(ResultColStr(name, "justification"), "R");
  EXPECT_EQ(ResultColStr(name, "col_name_long"), "name");
  EXPECT_EQ(One("SELECT char_stored FROM qvd_libdef_fields WHERE column_name = 'NOTE'", "char_stored"), "32000");
  ResultArray born = Query("SELECT * FROM qvd_libdef_fields WHERE column_name = 'BORN'");
  EXPECT_EQ(ResultColStr(born, "domain_name") + ResultColStr(born, "data_type") + ResultColStr(born, "storage_type") +
                ResultColStr(born, "char_stored") + ResultColStr(born, "char_input"),
            "DEFAULT_DATEDT811");
  EXPECT_EQ(One("SELECT decimals FROM qvd_libdef_fields WHERE column_name = 'RATE'", "decimals"), "2");
  EXPECT_EQ(One("SELECT decimals FROM qvd_libdef_fields WHERE column_name = 'ORDER_ID'", "decimals"), "2");
  // Positions are computed: the key first.
  EXPECT_EQ(One("SELECT start_pos FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' AND column_name = 'CUST_ID'",
                "start_pos"),
            "1");
  // Listing positions follow the order in which the database returns the
  // columns (all stored as "9999"); a position past 9999 stays 9999.
  EXPECT_NE(One("SELECT start_pos_asc FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' AND column_name = "
                "'CUST_ID'",
                "start_pos_asc"),
            "9999");
  // Every table has its path to itself, the foreign key its direct path.
  EXPECT_EQ(Path("CUSTOMER", "CUSTOMER"), "||");
  EXPECT_EQ(Count("qvd_libdef_unitykeys", "source_table = 'ORDERS' AND target_table = 'CUSTOMER'"), 1);
  EXPECT_EQ(Path("ORDERS", "CUSTOMER"), "|CUST_ID|");
  // A key of a table known by its short name names the table by its long
  // name, which the dictionary does not know: its paths and its row are
  // rolled back.
  EXPECT_EQ(Count("qvd_libdef_unitykeys", "source_table = 'ITEMS'"), 0);

  int missing_key_boxes = 0;
  for (const auto& b : boxes)
    if (b.prompt.find("Primary Key information is missing for table NOKEY.") == 0) ++missing_key_boxes;
  EXPECT_EQ(missing_key_boxes, 1);
}

TEST_P(DesignDb, ForeignKeyPathsReachOneStepFurtherBothWays) {
  for (const char* t : {"S", "T", "G", "X"}) AddTable(t);
  std::string message, status;
  for (const char* t : {"S", "T", "G", "X"}) {
    dict_insertFkPaths(t, t, "", "S", message, status);
    ASSERT_EQ(status, "Y");
  }
  // Each key's row is stored right before its paths, as the key form does.
  AddForeignKey("S", "T", "S_T");
  dict_insertFkPaths("S", "T", "", "C", message, status);
  ASSERT_EQ(status, "Y") << message;
  AddForeignKey("G", "X", "G_X");
  dict_insertFkPaths("G", "X", "", "C", message, status);
  ASSERT_EQ(status, "Y") << message;
  AddForeignKey("T", "G", "T_G");
  dict_insertFkPaths("T", "G", "", "C", message, status);
  ASSERT_EQ(status, "Y") << message;
  ASSERT_EQ(ODBC_commit(), 0);
  EXPECT_EQ(Path("T", "G"), "|T_G|");
  EXPECT_EQ(Path("T", "X"), "G|T_G|G_X");  // forward, through G
  EXPECT_EQ(Path("S", "G"), "T|S_T|T_G");  // backward, through T
  EXPECT_TRUE(boxes.empty());

  // A second key T to G: the stored path is offered for replacement; No
  // leaves everything as it was.
  answers = {vbNo};
  message.clear();
  platform::forms::GetJournal().Clear();
  dict_insertFkPaths("T", "G", "K", "S", message, status);
  EXPECT_EQ(status, "R");
  ASSERT_EQ(boxes.size(), 1u);
  // The question comes with a beep, sounded before the box opens.
  const auto& journal = platform::forms::GetJournal().entries();
  const auto beep = std::find_if(journal.begin(), journal.end(),
                                 [](const auto& e) { return e.kind == platform::forms::JournalKind::Beep; });
  const auto box = std::find_if(journal.begin(), journal.end(),
                                [](const auto& e) { return e.kind == platform::forms::JournalKind::Box; });
  ASSERT_NE(beep, journal.end());
  EXPECT_LT(beep - journal.begin(), box - journal.begin());
  EXPECT_EQ(boxes[0].prompt, "The connection already exist using  as intermediate table. \n\nDo You want to replace this connection?");
  ODBC_rollback();

  // A key back from G to T finds the paths that exist and reports them.
  boxes.clear();
  AddForeignKey("G", "T", "G_T");
  message.clear();
  dict_insertFkPaths("G", "T", "", "C", message, status);
  EXPECT_EQ(status, "Y");
  EXPECT_EQ(message, "Duplicate paths found and ignored");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].prompt.rfind("Path already defined.\r\n\r\nFailed path: Source='G', Intermediate='T', Target='G'", 0),
            0u)
      << boxes[0].prompt;

  // Mode "C" without the declared key fails and rolls back.
  dict_insertFkPaths("X", "S", "", "C", message, status);
  EXPECT_EQ(status, "E");
  EXPECT_EQ(message, "Error during insert in QVD_LIBDEF_UNITY");
  dict_insertFkPaths("X", "NOPE", "", "C", message, status);
  EXPECT_EQ(status, "N");
  EXPECT_EQ(message, "Unable to read table info from QVD_LIBDEF_RELATIONS");
}

// The three readers of the path steps: a table's column references by
// column name, its declared keys by target table, and the paths through a
// table or straight to it from another, by source table.
TEST_P(DesignDb, PathReadersListTheirRowsInOrder) {
  for (const char* t : {"S", "T", "G", "X", "Y"}) AddTable(t);
  AddField("G", "ZREF", "0", 4, "Y");
  AddField("G", "AREF", "0", 4, "X");
  AddField("G", "PLAIN", "0", 4);
  AddForeignKey("G", "Y", "G_Y");
  AddForeignKey("G", "X", "G_X");
  std::string message, status = "N";
  TextArray columns, targets;
  int count = -1;
  dict_readColumnRefs("G", columns, targets, message, status, count);
  EXPECT_EQ(status, "Y");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(columns, (TextArray{"", "AREF", "ZREF"}));
  EXPECT_EQ(targets, (TextArray{"", "X", "Y"}));
  std::array<TextArray, 10> keys;
  status = "N";
  dict_readDeclaredFks("G", keys, targets, message, status, count);
  EXPECT_EQ(status, "Y");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(targets, (TextArray{"", "X", "Y"}));
  EXPECT_EQ(keys[1], (TextArray{"", "G_X", "G_Y"}));
  // Paths: S to T and T to G straight, S to G through T.
  for (const char* t : {"S", "T", "G"}) dict_insertFkPaths(t, t, "", "S", message, status);
  AddForeignKey("S", "T", "S_T");
  dict_insertFkPaths("S", "T", "", "C", message, status);
  AddForeignKey("T", "G", "T_G");
  dict_insertFkPaths("T", "G", "", "C", message, status);
  ASSERT_EQ(status, "Y") << message;
  TextArray sources;
  // G: T's straight path to it, and T's paths through it to X and to Y.
  status = "N";
  dict_readPathsReachingTable("G", keys, sources, message, status, count);
  EXPECT_EQ(status, "Y");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(sources, (TextArray{"", "T", "T", "T"}));
  dict_readPathsReachingTable("T", keys, sources, message, status, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(sources, (TextArray{"", "S", "S"}));
  // A table that refers to nothing and that nothing reaches: no rows, and
  // the status "N", for each reader, and no message.
  message.clear();
  dict_readColumnRefs("S", columns, targets, message, status, count);
  EXPECT_EQ(status, "N");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(columns, TextArray{""});
  status = "Y";
  dict_readDeclaredFks("X", keys, targets, message, status, count);
  EXPECT_EQ(status, "N");
  EXPECT_EQ(count, 0);
  status = "Y";
  dict_readPathsReachingTable("S", keys, sources, message, status, count);
  EXPECT_EQ(status, "N");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(message, "");
  // A reader whose table is not there fails: "E", no rows, the message of
  // the path steps, and the transaction rolled back (the drop with it).
  const struct {
    const char* table;
    std::function<void()> read;
  } failing[] = {
      {"qvd_libdef_fields", [&] { dict_readColumnRefs("G", columns, targets, message, status, count); }},
      {"qvd_libdef_unitykeys", [&] { dict_readDeclaredFks("G", keys, targets, message, status, count); }},
      {"qvd_libdef_unity", [&] { dict_readPathsReachingTable("G", keys, sources, message, status, count); }},
  };
  for (const auto& f : failing) {
    SCOPED_TRACE(f.table);
    ASSERT_EQ(Exec(std::string("DROP TABLE ") + f.table), 0) << gVsOdbcErrorText;
    message.clear();
    status = "Y";
    count = -1;
    gVsIoStatus.clear();
    f.read();
    EXPECT_EQ(status, "E");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(message, "Error during insert in QVD_LIBDEF_UNITY");
    EXPECT_EQ(gVsIoStatus, "ODBC_UNEXPERROR");
    EXPECT_NE(gVsOdbcErrorText.find(f.table), std::string::npos) << gVsOdbcErrorText;
    EXPECT_EQ(Exec(std::string("SELECT COUNT(*) FROM ") + f.table), 0) << gVsOdbcErrorText;
  }
  ODBC_rollback();
}

TEST_P(DesignDb, LoaderAsksOnFailuresAndKeepsGoing) {
  const std::vector<std::string> file = {
      "#|#TABLE=qvd_probe#|#SHORTNAME=PRB#|#DESCR=",
      "#|#COLUMN=id#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=1",
      "#|#COLUMN=name#|#SHORTNAME=#|#DESCR=#|#DATATYPE=CHAR(10)#|#SCALE=0#|#PRIMKEY=0",
      "#|#COLUMN=at#|#SHORTNAME=#|#DESCR=#|#DATATYPE=DATE#|#SCALE=0#|#PRIMKEY=0",
      "*|*1*|*O'Brien*|*2024-01-02 03:04:05", "*|*2*|**|*", "*|*3"};
  LoadFile(file, "DATA_TO_DBASE");
  EXPECT_TRUE(boxes.empty());
  ResultArray r = Query("SELECT id, name, at FROM qvd_probe ORDER BY id");
  ASSERT_EQ(r.UpperRow(), 3);
  EXPECT_EQ(std::string(r.Get(2, 1)).substr(0, 7), "O'Brien");
  EXPECT_EQ(std::string(r.Get(3, 1)).substr(0, 19), "2024-01-02 03:04:05");
  EXPECT_EQ(std::string(r.Get(3, 2)).substr(0, 19), "1858-11-17 00:00:00");
  EXPECT_EQ(platform::Trim(std::string(r.Get(2, 3))), "");
  // The unique index is named after the short name.
  EXPECT_LT(Exec("INSERT INTO qvd_probe (id) VALUES (1)"), 0);
  ODBC_rollback();

  // Again into the same database: the table exists (answer No: go on), the
  // rows' keys exist (answer Yes: no more messages for the table), the index
  // exists (answer No).
  answers = {vbNo, vbYes, vbNo};
  LoadFile(file, "DATA_TO_DBASE");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].prompt.rfind("CREATE TABLE failed for table 'qvd_probe'.\r\n\r\nError:\r\n", 0), 0u);
  EXPECT_NE(boxes[0].prompt.find("\r\n\r\n\r\nIf you interrupt the requested database update, already completed "
                                 "operations will not be rolled back.\r\n\r\nDo you want to interrupt the requested "
                                 "database update?"),
            std::string::npos);
  EXPECT_EQ(boxes[0].buttons, vbYesNo | vbExclamation | vbDefaultButton2);
  EXPECT_EQ(boxes[1].prompt.rfind("INSERT INTO operation failed for table 'qvd_probe'.", 0), 0u);
  EXPECT_EQ(boxes[2].prompt.rfind("CREATE UNIQUE INDEX prb_ind_1 failed for table 'qvd_probe'.", 0), 0u);
  // Yes interrupts.
  boxes.clear();
  answers = {vbYes};
  LoadFile(file, "DATA_TO_DBASE", -1);
  EXPECT_EQ(boxes.size(), 1u);
}

// Values of a file that reach DDL are checked before any statement runs:
// a column line that is not sound refuses its table with the question of a
// failed CREATE TABLE, and no other table is touched.
TEST_P(DesignDb, ColumnLinesThatMayNotReachDdlAreRefused) {
  const char* refused[][2] = {
      {"INTEGER", "2) , x int); DROP TABLE qvd_system_operator; --"},
      {"INTEGER", "99999999999999999999999"},
      {"INTEGER", "1.5"},
      {"INT); DROP TABLE qvd_system_operator; --", "0"},
      {"CHAR(10); DROP TABLE qvd_system_operator; --", "0"},
      {"CHAR(1x)", "0"},
      {"CHAR", "0"},
      {"WORD(2)", "0"},
  };
  for (const auto& [type, scale] : refused) {
    boxes.clear();
    LoadFile({"#|#TABLE=evil#|#SHORTNAME=#|#DESCR=",
              "#|#COLUMN=a#|#SHORTNAME=#|#DESCR=#|#DATATYPE=" + std::string(type) + "#|#SCALE=" + scale +
                  "#|#PRIMKEY=1",
              "*|*1", "#|#TABLE=good#|#SHORTNAME=#|#DESCR=",
              "#|#COLUMN=b#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=0", "*|*7"},
             "DATA_TO_DBASE");
    ASSERT_EQ(boxes.size(), 1u) << type << " " << scale;
    EXPECT_EQ(boxes[0].prompt.rfind("CREATE TABLE failed for table 'evil'.\r\n\r\nError:\r\nThe ", 0), 0u)
        << boxes[0].prompt;
    EXPECT_LT(Exec("SELECT * FROM evil"), 0) << type << " " << scale;
    ODBC_rollback();
    EXPECT_EQ(Count("qvd_system_operator"), 1) << type << " " << scale;
    EXPECT_EQ(Count("good"), 1);
    ExecOk("DROP TABLE good");
  }
  // A cut column line has no name; answering Yes interrupts the load.
  boxes.clear();
  answers = {vbYes};
  LoadFile({"#|#TABLE=cut#|#SHORTNAME=#|#DESCR=", "#|#COLUMN=abc"}, "DATA_TO_DBASE", -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].prompt.find("A column line has no column name."), std::string::npos);
}

// A scale that, read as a number, is below 1 gives the column no decimals:
// the table is made with a whole-number column and its rows are loaded.
TEST_P(DesignDb, AScaleBelowOneMeansNoDecimals) {
  for (const char* scale : {"-1", "-2", "abc", "0.5", " -3x", ""}) {
    boxes.clear();
    LoadFile({"#|#TABLE=low_scale#|#SHORTNAME=#|#DESCR=",
              "#|#COLUMN=a#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=" + std::string(scale) + "#|#PRIMKEY=1",
              "*|*7"},
             "DATA_TO_DBASE");
    EXPECT_TRUE(boxes.empty()) << scale << ": " << (boxes.empty() ? "" : boxes[0].prompt);
    EXPECT_EQ(Count("low_scale"), 1) << scale;
    TextArray all;
    EXPECT_EQ(ODBC_listTables(all), 0);
    gVsStructFilePath = (tmp / "CATALOG").string();
    EXPECT_EQ(ODBC_createTableStructureFile({"", "low_scale"}, ""), 0);
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadStructFileLines(gVsStructFilePath + ".IMP", lines));
    ASSERT_EQ(lines.size(), 3u) << scale;
    const StructColumnLine c = ParseColumnLine(lines[2]);
    EXPECT_EQ(c.data_type + " " + c.scale, "INTEGER 0") << scale;
    ExecOk("DROP TABLE low_scale");
    ASSERT_EQ(ODBC_commit(), 0);
  }
}

// The catalog export writes each column's scale as the catalog gives it: a
// timestamp has the digits of its fractions of a second. SQLite's catalog
// holds the radix where the scale belongs, so there only a declared exact
// number has one.
TEST_P(DesignDb, TheCatalogExportWritesTheCatalogsScale) {
  ExecOk("CREATE TABLE scaled (i INTEGER, n NUMERIC(9,2), t TIMESTAMP, t2 TIMESTAMP(2), d DOUBLE PRECISION, "
         "v VARCHAR(7))");
  ASSERT_EQ(ODBC_commit(), 0);
  TextArray all;
  ASSERT_EQ(ODBC_listTables(all), 0);
  gVsStructFilePath = (tmp / "CATALOG").string();
  ASSERT_EQ(ODBC_createTableStructureFile({"", "scaled"}, ""), 0);
  std::vector<std::string> lines, columns;
  ASSERT_TRUE(ReadStructFileLines(gVsStructFilePath + ".IMP", lines));
  for (const auto& l : lines) {
    if (ClassifyStructLine(l) != StructLineKind::kColumn) continue;
    const StructColumnLine c = ParseColumnLine(l);
    columns.push_back(c.name + " " + c.data_type + " " + c.scale);
  }
  const bool sqlite = GetParam() == Dbms::kSqlite;
  EXPECT_EQ(columns, (std::vector<std::string>{"i INTEGER 0", "n INTEGER 2", sqlite ? "t DATE 0" : "t DATE 6",
                                               sqlite ? "t2 DATE 0" : "t2 DATE 2", "d DOUBLE 0", "v VARYING(7) 0"}));
}

// No line of a file ends the design import: a scale that is no number, or
// one too large for any number type, refuses its table with a message.
TEST_P(DesignDb, DesignImportRefusesABadScaleWithAMessage) {
  for (const char* scale : {"abc", "99999999999999999999999", "2) , x int); --"}) {
    boxes.clear();
    LoadFile({"#|#TABLE=imp_t#|#SHORTNAME=#|#DESCR=",
              "#|#COLUMN=a#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=" + std::string(scale) + "#|#PRIMKEY=1"},
             "META_TO_DESIGN");
    ASSERT_EQ(boxes.size(), 1u) << scale;
    EXPECT_EQ(boxes[0].prompt, "Table IMP_T is not imported.\r\nThe scale '" + std::string(scale) +
                                   "' of column 'a' is not a number from 0 to 32767.");
    EXPECT_EQ(Count("qvd_libdef_relations", "table_name = 'IMP_T'"), 0);
    EXPECT_EQ(Count("qvd_libdef_fields", "table_name = 'IMP_T'"), 0);
  }
}

// A column of a type the import does not take leaves its table out of the
// dictionary without a message; the next table is imported.
TEST_P(DesignDb, DesignImportEndsATableOfAnUnknownTypeSilently) {
  const char* types[] = {"NUMERIC", "NUMERIC(9,2)", "char(10)", "CHAR", "VARYING10)", "CHAR(10", "Date"};
  for (std::size_t i = 0; i < std::size(types); ++i) {
    const std::string type = types[i], next = "imp_n" + std::to_string(i);
    boxes.clear();
    LoadFile({"#|#TABLE=imp_t#|#SHORTNAME=#|#DESCR=",
              "#|#COLUMN=k#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=1",
              "#|#COLUMN=a#|#SHORTNAME=#|#DESCR=#|#DATATYPE=" + type + "#|#SCALE=0#|#PRIMKEY=0",
              "#|#TABLE=" + next + "#|#SHORTNAME=#|#DESCR=",
              "#|#COLUMN=b#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=1"},
             "META_TO_DESIGN");
    EXPECT_TRUE(boxes.empty()) << type << ": " << (boxes.empty() ? "" : boxes[0].prompt);
    EXPECT_EQ(Count("qvd_libdef_relations", "table_name = 'IMP_T'"), 0) << type;
    EXPECT_EQ(Count("qvd_libdef_fields", "table_name = 'IMP_T'"), 0) << type;
    EXPECT_EQ(Count("qvd_libdef_relations", "table_name = '" + platform::ToUpperAscii(next) + "'"), 1) << type;
  }
}

// The design import binds the whole numbers of a column's dictionary row as
// its tables give them: char_input, decimals, char_stored and start_pos
// with 4, the view's key indicator with 2.
TEST_P(DesignDb, DesignImportBindsTheFieldNumbersWithTheirLengths) {
  testing::BindParamsScope binding(true);
  const std::string trace = (tmp / "trace.log").string();
  ASSERT_TRUE(testing::TraceCalls(trace));
  LoadFile({"#|#TABLE=imp_t#|#SHORTNAME=#|#DESCR=",
            "#|#COLUMN=k#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=1"},
           "META_TO_DESIGN");
  testing::StopTracing();
  EXPECT_EQ(Count("qvd_libdef_fields", "table_name = 'IMP_T'"), 1);
  const std::vector<std::string> bound = testing::TracedBindings(trace);
  // The relations row, then the field row: each begins with the table
  // name, a text of 20 holding "IMP_T".
  std::size_t field_row = 1;
  while (field_row < bound.size() && bound[field_row] != "1/20/0/5") ++field_row;
  ASSERT_LE(field_row + 52, bound.size());
  auto decimals = [&](int value) {
    const std::string& b = bound[field_row + static_cast<std::size_t>(value) - 1];
    const auto first = b.find('/'), second = b.find('/', first + 1);
    return b.substr(second + 1, b.find('/', second + 1) - second - 1);
  };
  for (int value : {7, 8, 11, 12}) EXPECT_EQ(decimals(value), "4") << value;
  EXPECT_EQ(decimals(51), "2");
}

// A row that cannot be inserted as it stands is reported like a failed
// insert, with the reason, and the good rows around it are loaded.
TEST_P(DesignDb, RefusedRowsAreReportedNotDropped) {
  const std::vector<std::string> bad = {"*|*x1*|*a*|*2001-03-04 05:06:07", "garbage", "*|*3*|*c*|*not a date",
                                        "*|*4*|*d*|*2001-13-04 05:06:07", "*|*1e5e5*|*e*|*2001-03-04",
                                        "*|*5*|*custmaster1*|*2001-03-04"};
  std::vector<std::string> file = {"#|#TABLE=qvd_probe#|#SHORTNAME=#|#DESCR=",
                                   "#|#COLUMN=id#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=0",
                                   "#|#COLUMN=name#|#SHORTNAME=#|#DESCR=#|#DATATYPE=CHAR(10)#|#SCALE=0#|#PRIMKEY=0",
                                   "#|#COLUMN=at#|#SHORTNAME=#|#DESCR=#|#DATATYPE=DATE#|#SCALE=0#|#PRIMKEY=0",
                                   "*|*1*|*good*|*2001-03-04 05:06:07.5"};
  file.insert(file.end(), bad.begin(), bad.end());
  file.push_back("*|*2*|*good*|*2001-03-04");
  // Ten characters fit CHAR(10) however many bytes they take; blanks after
  // them are the column's padding. The test database of PostgreSQL holds
  // single-byte text, where a letter of two bytes takes two of its places:
  // there five such letters fill the column.
  const std::string umlauts = GetParam() == Dbms::kSqlite
                                  ? "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4"
                                  : "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6";
  file.push_back("*|*7*|*" + umlauts + "   *|*2001-03-04");
  answers.assign(bad.size(), vbNo);
  LoadFile(file, "DATA_TO_DBASE");
  ASSERT_EQ(boxes.size(), bad.size());
  const char* reasons[] = {"The value 'x1' of column 'id' is not a number.", "The line is not a data line.",
                           "The value 'not a date' of column 'at' is not a date.",
                           "The value '2001-13-04 05:06:07' of column 'at' is not a date.",
                           "The value '1e5e5' of column 'id' is not a number.",
                           "The value 'custmaster1' of column 'name' holds 11 characters, more than the 10 of its "
                           "type CHAR(10)."};
  for (std::size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(boxes[i].prompt, "INSERT INTO operation failed for table 'qvd_probe'.\r\n\r\nError:\r\n" +
                                   std::string(reasons[i]) +
                                   "\r\n\r\nDo you want to ignore all INSERT INTO failure messages for table "
                                   "'qvd_probe'?");
  }
  ResultArray r = Query("SELECT id, at, name FROM qvd_probe ORDER BY id");
  ASSERT_EQ(r.UpperRow(), 3);
  EXPECT_EQ(platform::Trim(r.Get(3, 3)), umlauts);
  EXPECT_EQ(NormaliseStructDate(std::string(r.Get(2, 1)), true), "2001-03-04 05:06:07.50");
  EXPECT_EQ(NormaliseStructDate(std::string(r.Get(2, 2)), true), "2001-03-04 00:00:00.00");
}

TEST_P(DesignDb, DataToFileStoresTheRowsPageByPage) {
  ExecOk("CREATE TABLE qvd_probe (id INTEGER, name VARCHAR(30), extra VARCHAR(5))");
  for (int i = 1; i <= 31; ++i)
    ASSERT_EQ(Exec("INSERT INTO qvd_probe VALUES (" + std::to_string(i) + ", 'a\r\nb  ', 'x')"), 0);
  ASSERT_EQ(ODBC_commit(), 0);
  const std::vector<std::string> head = {
      "#|#PRAVIK V3.1#|#DATASET=X#|#FROM DB=X, 1", "#|#TABLE=qvd_probe#|#SHORTNAME=#|#DESCR=",
      "#|#COLUMN=id#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=1",
      "#|#COLUMN=name#|#SHORTNAME=#|#DESCR=#|#DATATYPE=VARYING(30)#|#SCALE=0#|#PRIMKEY=0",
      "*|*old*|*line", "#|#TABLE=qvd_module_protdata#|#SHORTNAME=#|#DESCR=",
      "#|#COLUMN=module_name#|#SHORTNAME=#|#DESCR=#|#DATATYPE=CHAR(15)#|#SCALE=0#|#PRIMKEY=0", "*|*gone"};
  gViRowsPerPage = 15;
  LoadFile(head, "DATA_TO_FILE");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadStructFileLines((tmp / "F.IMP").string(), lines));
  ASSERT_EQ(lines.size(), 4u + 31u + 2u);
  EXPECT_EQ(lines[0], head[0]);
  EXPECT_EQ(lines[4], "*|*1*|*a b");
  EXPECT_EQ(lines[34], "*|*31*|*a b");
  EXPECT_EQ(lines[35], head[5]);
  EXPECT_EQ(lines[36], head[6]);

  // A table the database lacks stops the run; the file stays as it was,
  // and the work file F.TMP stays beside it with what was written so far.
  std::vector<std::string> missing = {"#|#PRAVIK V3.1#|#DATASET=X#|#FROM DB=X, 1",
                                      "#|#TABLE=no_such#|#SHORTNAME=#|#DESCR=",
                                      "#|#COLUMN=id#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=0",
                                      "*|*1"};
  LoadFile(missing, "DATA_TO_FILE", -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].prompt.find("no_such"), std::string::npos);
  ASSERT_TRUE(ReadStructFileLines((tmp / "F.IMP").string(), lines));
  EXPECT_EQ(lines, missing);
  ASSERT_TRUE(ReadStructFileLines((tmp / "F.TMP").string(), lines));
  EXPECT_EQ(lines, std::vector<std::string>(missing.begin(), missing.begin() + 3));
  for (const auto& e : fs::directory_iterator(tmp.path()))
    EXPECT_FALSE(e.path().filename().string().rfind("F.", 0) == 0 && e.path().filename() != "F.IMP" &&
                 e.path().filename() != "F.TMP")
        << e.path();
  // The next run makes F.TMP anew and gives it the .IMP name.
  LoadFile(head, "DATA_TO_FILE");
  EXPECT_FALSE(fs::exists(tmp / "F.TMP"));
  ASSERT_TRUE(ReadStructFileLines((tmp / "F.IMP").string(), lines));
  EXPECT_EQ(lines.size(), 4u + 31u + 2u);
}

// Another run that makes F.TMP anew while this one writes it owns the
// name: this run puts nothing in place of F.IMP and leaves the other file.
TEST_P(DesignDb, DataToFileLeavesAWorkFileMadeAnewByAnotherRun) {
  ExecOk("CREATE TABLE qvd_probe (id INTEGER)");
  ExecOk("INSERT INTO qvd_probe VALUES (1)");
  ASSERT_EQ(ODBC_commit(), 0);
  const std::vector<std::string> file = {"#|#TABLE=qvd_probe#|#SHORTNAME=#|#DESCR=",
                                         "#|#COLUMN=id#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=1"};
  static std::string caption;
  const fs::path work = tmp / "F.TMP";
  // The status text of the table is shown while the run writes: the other
  // run makes F.TMP anew then.
  SetStatusBarInfoPanel([work]() -> std::string* {
    if (fs::exists(work) && platform::ReadFileBytes(work).value_or("") != "the other run's") {
      fs::remove(work);
      std::ofstream(work, std::ios::binary) << "the other run's";
    }
    return &caption;
  });
  LoadFile(file, "DATA_TO_FILE", -1);
  SetStatusBarInfoPanel(nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt.rfind("Error during rename of file ", 0), 0u) << boxes[0].prompt;
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadStructFileLines((tmp / "F.IMP").string(), lines));
  EXPECT_EQ(lines, file);
  EXPECT_EQ(platform::ReadFileBytes(work).value_or(""), "the other run's");
}

// Two tables ORD (base) and CUST with a foreign key ORD.CID -> CUST.ID,
// their prototype tables with a row each, and a view V1 on ORD.
class Views : public DesignDb {
 protected:
  void SetUp() override {
    DesignDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddTable("CUST");
    AddTable("ORD");
    AddField("CUST", "ID", "1", 4);
    AddField("CUST", "NAME", "0", 20);
    AddField("ORD", "OID", "1", 4);
    AddField("ORD", "CID", "0", 4);
    std::string message, status;
    dict_insertFkPaths("CUST", "CUST", "", "S", message, status);
    dict_insertFkPaths("ORD", "ORD", "", "S", message, status);
    AddForeignKey("ORD", "CUST", "CID");
    dict_insertFkPaths("ORD", "CUST", "", "C", message, status);
    ASSERT_EQ(status, "Y") << message;
    ExecOk("UPDATE qvd_libdef_fields SET comment_text = 'Customer name' WHERE column_name = 'NAME'");
    ExecOk("CREATE TABLE cust (id INTEGER, name VARCHAR(20))");
    ExecOk("CREATE TABLE ord (oid INTEGER, cid INTEGER)");
    ExecOk("INSERT INTO cust VALUES (7, 'Smith')");
    ExecOk("INSERT INTO ord VALUES (1, 7)");
    ExecOk("INSERT INTO qvd_libdef_views (view_name, table_name, comment_text, description, single_table) "
           "VALUES ('V1', 'ORD', 'Orders', 'Orders with names', 'N')");
  }
  void Service(const std::string& action, const std::string& want = "Y") {
    std::string message, status;
    ViewService("V1", action, message, status);
    ASSERT_EQ(status, want) << action << ": " << message << gVsOdbcErrorText;
    last_message = message;
  }
  // A table REG that CUST refers to, so that ORD reaches it through CUST.
  void AddRegionBehindCustomers() {
    AddTable("REG");
    AddField("REG", "RID", "1", 4);
    AddField("CUST", "RID", "0", 4);
    AddForeignKey("CUST", "REG", "RID");
    std::string message, status;
    dict_insertFkPaths("REG", "REG", "", "S", message, status);
    dict_insertFkPaths("CUST", "REG", "", "C", message, status);
    ASSERT_EQ(status, "Y") << message;
    ASSERT_EQ(Path("ORD", "REG"), "CUST|CID|RID");
  }
  std::string last_message;
};

TEST_P(Views, ViewOverTwoTablesIsWrittenCreatedAndDeleted) {
  Service("I");
  EXPECT_EQ(Count("qvd_libdef_view_cols", "view_name = 'V1'"), 1);  // the base table's key column
  EXPECT_EQ(Path("V1", "V1"), "||");
  ExecOk("INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) "
         "VALUES ('V1', 'CUST', 'NAME', 'CUST_NAME')");
  Service("N");
  ASSERT_EQ(ODBC_commit(), 0);
  EXPECT_EQ(One("SELECT table_type FROM qvd_libdef_relations WHERE table_name = 'V1'", "table_type"), "V");
  ResultArray fields = Query("SELECT column_name, view_dbkey_ind, comment_text, key_part_1 FROM qvd_libdef_fields "
                             "WHERE table_name = 'V1' ORDER BY start_pos_asc");
  ASSERT_EQ(fields.UpperRow(), 2);
  EXPECT_EQ(ResultColArr(fields, "column_name")[1], "CUST_NAME");
  EXPECT_EQ(ResultColArr(fields, "view_dbkey_ind")[1], "2");
  EXPECT_EQ(ResultColArr(fields, "comment_text")[1], "Customer name");
  EXPECT_EQ(ResultColArr(fields, "key_part_1")[1], "0");
  EXPECT_EQ(ResultColArr(fields, "key_part_1")[2], "1");
  ResultArray rows = Query("SELECT cust_name, oid FROM v1");
  ASSERT_EQ(rows.UpperRow(), 1);
  EXPECT_EQ(rows.Get(1, 1), "Smith");
  EXPECT_TRUE(ViewInCatalog("v1"));

  Service("NEWDBCREATEVIEW");
  EXPECT_EQ(last_message,
            "CREATE VIEW \"v1\" (#|#CRLF#|#\"cust_name\"#|#CRLF#|#,\"oid\"#|#CRLF#|#) AS SELECT #|#CRLF#|#"
            "T002.\"name\"#|#CRLF#|#,T001.\"oid\"#|#CRLF#|# FROM #|#CRLF#|#\"ord\" T001#|#CRLF#|#,\"cust\" "
            "T002#|#CRLF#|# WHERE #|#CRLF#|#T001.\"cid\" = T002.\"id\"#|#CRLF#|#");

  // Carrying changes: a new comment of the column reaches the view field.
  ExecOk("UPDATE qvd_libdef_fields SET comment_text = 'Name, it''s new' WHERE table_name = 'CUST' AND column_name = 'NAME'");
  std::string message, status = "Y";
  UpdateViewTabCol("CUST", "NAME", "Y", message, status);
  ASSERT_EQ(status, "Y") << message;
  EXPECT_EQ(One("SELECT comment_text FROM qvd_libdef_fields WHERE table_name = 'V1' AND column_name = 'CUST_NAME'",
                "comment_text"),
            "Name, it's new");
  ExecOk("UPDATE qvd_libdef_relations SET delete_module = 'M', child_table_01 = 'X' WHERE table_name = 'ORD'");
  UpdateViewTables("ORD", message, status);
  ASSERT_EQ(status, "Y") << message;
  EXPECT_EQ(One("SELECT child_table_01 FROM qvd_libdef_relations WHERE table_name = 'V1'", "child_table_01"), "X");

  // Used by a view: the where-used answers, then "R".
  std::string used, module, third, view;
  bldrChkFkWhereUsed("ORD", "CUST", used, module, third, view, status);
  EXPECT_EQ(status, "N");
  EXPECT_EQ(used, "QVD_LIBDEF_VIEW_COLS");
  EXPECT_EQ(view, "V1");
  message.clear();
  status = "Y";
  ViewService("CUST", "R", message, status);
  EXPECT_EQ(status, "F");
  EXPECT_EQ(message, "V1");

  Service("D");
  ASSERT_EQ(ODBC_commit(), 0);
  EXPECT_EQ(Count("qvd_libdef_relations", "table_name = 'V1'"), 0);
  EXPECT_EQ(Count("qvd_libdef_fields", "table_name = 'V1'"), 0);
  EXPECT_EQ(Count("qvd_libdef_unity", "table_name = 'V1'"), 0);
  EXPECT_LT(Exec("SELECT * FROM v1"), 0);
  ODBC_rollback();
  EXPECT_FALSE(ViewInCatalog("v1"));
}

TEST_P(Views, JoinThroughAnAbsentTableIsRefused) {
  AddRegionBehindCustomers();
  ASSERT_FALSE(HasFatalFailure());
  ExecOk("INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) "
         "VALUES ('V1', 'REG', 'RID', 'REGION')");
  Service("N", "E");
  EXPECT_EQ(last_message, "Column from table 'CUST' required in the View.");
  Service("BOGUS");
  EXPECT_EQ(last_message, "");
}

// Each step of the view service that meets a statement it cannot carry
// out names itself in the message, with status "E", and rolls back what
// the call had written.
TEST_P(Views, EachFailingStepNamesItselfAndRollsBack) {
  // V1 with its first columns and field rows, committed.
  Service("I");
  Service("N");
  ASSERT_EQ(ODBC_commit(), 0);
  ASSERT_EQ(Count("qvd_libdef_fields", "table_name = 'V1'"), 1);
  auto view_column = [this](const std::string& view, const std::string& table, const std::string& column,
                            const std::string& view_column) {
    ExecOk("INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) VALUES ('" + view +
           "', '" + table + "', '" + column + "', '" + view_column + "')");
  };
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<void(std::string&, std::string&)> act;
    const char* message;
  };
  auto service = [](const char* view, const char* action) {
    return [=](std::string& message, std::string& status) { ViewService(view, action, message, status); };
  };
  const Case cases[] = {
      {"a view without its views row is updated", [] {}, service("V2", "N"), "Unexpected error in UpdateView"},
      {"a view without its views row gets its first columns", [] {}, service("V2", "I"),
       "Unexpected error in InsertViewCols"},
      {"a view column whose source column is gone", [&] { view_column("V1", "CUST", "GONE", "GONE"); },
       service("V1", "N"), "Unexpected error in UpdateViewCols"},
      {"a view column from a table without its relations row",
       [&] {
         ExecOk("DELETE FROM qvd_libdef_view_cols WHERE column_name = 'GONE'");
         AddField("GHOST", "G", "0", 4);
         ASSERT_EQ(ODBC_commit(), 0);
         view_column("V1", "GHOST", "G", "G");
       },
       service("V1", "N"), "Unexpected error in GetCorrTableName"},
      {"a view column from a table that the base table has no path to",
       [&] {
         ExecOk("DELETE FROM qvd_libdef_view_cols WHERE table_name = 'GHOST'");
         AddTable("LONE");
         AddField("LONE", "L", "1", 4);
         ASSERT_EQ(ODBC_commit(), 0);
         view_column("V1", "LONE", "L", "L");
       },
       service("V1", "N"), "Unexpected error in GetForeignKey"},
      {"a path whose key column matches no key column of its target",
       [&] {
         ExecOk("DELETE FROM qvd_libdef_view_cols WHERE table_name = 'LONE'");
         AddTable("NOKEY");
         AddField("NOKEY", "PX", "0", 4);
         AddForeignKey("ORD", "NOKEY", "CID");
         std::string m, st;
         dict_insertFkPaths("ORD", "NOKEY", "", "C", m, st);
         ASSERT_EQ(st, "Y") << m;
         ASSERT_EQ(ODBC_commit(), 0);
         view_column("V1", "NOKEY", "PX", "PX");
       },
       service("V1", "N"), "Unexpected error in GetSrcTrgColumn"},
      {"a column change reaching a view without its views row",
       [&] {
         ExecOk("DELETE FROM qvd_libdef_view_cols WHERE table_name = 'NOKEY'");
         view_column("V9", "CUST", "NAME", "NAME");
       },
       [](std::string& message, std::string& status) { UpdateViewTabCol("CUST", "NAME", "Y", message, status); },
       "Unexpected error in UpdateViewTabCol"},
      {"a table change reaching views of a table without its relations row",
       [&] {
         ExecOk("INSERT INTO qvd_libdef_views (view_name, table_name, comment_text, description, single_table) "
                "VALUES ('V8', 'NOREL', 'x', 'x', 'N')");
       },
       [](std::string& message, std::string& status) { UpdateViewTables("NOREL", message, status); },
       "Unexpected error in UpdateViewTables"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    ASSERT_FALSE(HasFatalFailure());
    std::string message, status = "Y";
    c.act(message, status);
    EXPECT_EQ(status, "E");
    EXPECT_EQ(message, c.message);
    // The call's own writes went with its rollback: V1 keeps its rows.
    EXPECT_EQ(Count("qvd_libdef_fields", "table_name = 'V1'"), 1);
    EXPECT_EQ(Count("qvd_libdef_relations", "table_name = 'V1'"), 1);
    ODBC_rollback();
  }
}

TEST_P(Views, WhereUsedFindsModulesAndPathsFollowKeyChanges) {
  std::string used, module, third, view, status, message;
  bldrChkFkWhereUsed("CUST", "ORD", used, module, third, view, status);
  EXPECT_EQ(status, "Y");  // no paths from CUST to ORD
  ExecOk("INSERT INTO qvd_screen_general (module_name, table_name) VALUES ('M1', 'ORD')");
  ExecOk("INSERT INTO qvd_common_select (module_name, select_nr, table_name) VALUES ('M1', '01', 'CUST')");
  ExecOk("INSERT INTO qvd_screen_fields (module_name, table_name) VALUES ('M1', 'CUST')");
  bldrChkFkWhereUsed("ORD", "CUST", used, module, third, view, status);
  EXPECT_EQ(status, "N");
  EXPECT_EQ(used, "QVD_SCREEN_FIELDS");
  EXPECT_EQ(module, "M1");
  EXPECT_EQ(view, "");

  bldrUpdateFkPaths("ORD", "CUST", "NEWCOL", "S", message, status);
  EXPECT_EQ(status, "Y") << message;
  EXPECT_EQ(Path("ORD", "CUST"), "|NEWCOL|");
  bldrDeleteFkPaths("CUST", "CUST", message, status);
  EXPECT_EQ(status, "Y") << message;
  EXPECT_EQ(Path("CUST", "CUST"), "none");
  EXPECT_EQ(Path("ORD", "CUST"), "|NEWCOL|");  // paths that only end at CUST stay
  bldrDeleteFkPaths("ORD", "CUST", message, status);
  EXPECT_EQ(status, "Y") << message;
  EXPECT_EQ(Path("ORD", "CUST"), "none");
}

// The delete of a foreign key's paths and the delete of a table's paths are
// two statements, each kept prepared on its own descriptor.
TEST_P(Views, EachPathDeleteKeepsItsOwnPreparedStatement) {
  testing::BindParamsScope binding(true);
  std::string message, status;
  bldrDeleteFkPaths("ORD", "CUST", message, status);
  ASSERT_EQ(status, "Y") << message;
  bldrDeleteFkPaths("CUST", "CUST", message, status);
  ASSERT_EQ(status, "Y") << message;
  const std::int64_t prepares = StmtPoolPrepareCount();
  for (int i = 0; i < 2; ++i) {
    bldrDeleteFkPaths("ORD", "CUST", message, status);
    ASSERT_EQ(status, "Y") << message;
    bldrDeleteFkPaths("ORD", "ORD", message, status);
    ASSERT_EQ(status, "Y") << message;
  }
  EXPECT_EQ(StmtPoolPrepareCount(), prepares);
  EXPECT_EQ(Path("ORD", "ORD"), "none");
}

// A statement of the path maintenance or the where-used check that fails
// gives its message and "N", with the error text of the statement, and
// rolls back what the caller wrote before in the same transaction.
TEST_P(Views, FailingPathStatementsRollBackAndAnswerN) {
  ASSERT_EQ(ODBC_commit(), 0);
  // The where-used check's texts, run together: all empty after a failure.
  auto where_used = [](std::string& m, std::string& st) {
    std::string used, module, third, view;
    bldrChkFkWhereUsed("ORD", "CUST", used, module, third, view, st);
    m = used + module + third + view;
  };
  struct Case {
    const char* what;
    const char* arrange;  // a statement that makes the operation fail; nullptr: none
    std::function<void(std::string&, std::string&)> act;
    const char* message;
  };
  const Case cases[] = {
      {"delete of a foreign key's paths", "DROP TABLE qvd_libdef_unity",
       [](std::string& m, std::string& st) { bldrDeleteFkPaths("ORD", "CUST", m, st); },
       "Error during delete in QVD_LIBDEF_UNITY"},
      {"delete of a table's paths", "DROP TABLE qvd_libdef_unity",
       [](std::string& m, std::string& st) { bldrDeleteFkPaths("CUST", "CUST", m, st); },
       "Error during delete in QVD_LIBDEF_UNITY"},
      {"update without the foreign key's row", nullptr,
       [](std::string& m, std::string& st) { bldrUpdateFkPaths("CUST", "ORD", "", "C", m, st); },
       "Error during update in QVD_LIBDEF_UNITY"},
      {"update of the key columns", "DROP TABLE qvd_libdef_unity",
       [](std::string& m, std::string& st) { bldrUpdateFkPaths("ORD", "CUST", "NEWCOL", "S", m, st); },
       "Error during update in QVD_LIBDEF_UNITY"},
      {"where-used read of the paths", "DROP TABLE qvd_libdef_unity", where_used, ""},
      {"where-used query of a module table", "DROP TABLE qvd_screen_fldpan", where_used, ""},
      {"where-used check of one path", "DROP TABLE qvd_screen_fields",
       [](std::string& m, std::string& st) {
         std::string used, module, third, view;
         int result = 0;
         bldrChkPathWhereUsed(result, "ORD", "CUST", used, module, third, view, st);
         m = "result " + std::to_string(result) + used + module + third + view;
       },
       "result -1"},
  };
  for (bool bind : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (bind ? ", bound" : ", literals"));
      // Written in the transaction of the call, not committed.
      ASSERT_EQ(Exec("INSERT INTO qvd_screen_general (module_name, table_name) VALUES ('WRITTEN', 'X')"), 0)
          << gVsOdbcErrorText;
      if (c.arrange) ASSERT_EQ(Exec(c.arrange), 0) << gVsOdbcErrorText;
      std::string message, status = "Y";
      gVsIoStatus.clear();
      {
        testing::BindParamsScope binding(bind);
        c.act(message, status);
      }
      EXPECT_EQ(status, "N");
      EXPECT_EQ(message, c.message);
      EXPECT_EQ(gVsIoStatus, "ODBC_UNEXPERROR");
      // The driver's error of the failed statement (a missing row is none).
      if (c.arrange) EXPECT_NE(gVsOdbcErrorText.find("qvd_"), std::string::npos) << gVsOdbcErrorText;
      // The caller's write and the statement that made it fail are undone.
      EXPECT_EQ(Count("qvd_screen_general", "module_name = 'WRITTEN'"), 0);
      EXPECT_EQ(Path("ORD", "CUST"), "|CID|");
      ODBC_rollback();
    }
  }
}

// A foreign key also has the paths that run through its source table: the
// check looks at modules and views on each path's own source table and the
// table that path reaches.
TEST_P(Views, WhereUsedFollowsAPathThroughAnIntermediateTable) {
  AddRegionBehindCustomers();
  ASSERT_FALSE(HasFatalFailure());
  std::string status;
  ASSERT_EQ(ODBC_commit(), 0);
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    const char* answer;  // status|where used|module|view
  };
  const Case cases[] = {
      {"no use", {}, "Y|||"},
      {"a module on the foreign key's source table with a field of its target",
       {"INSERT INTO qvd_screen_general (module_name, table_name) VALUES ('MC', 'CUST')",
        "INSERT INTO qvd_screen_fields (module_name, table_name) VALUES ('MC', 'REG')"},
       "N|QVD_SCREEN_FIELDS|MC|"},
      {"a module on the table before it with a field of the target",
       {"INSERT INTO qvd_screen_general (module_name, table_name) VALUES ('MO', 'ORD')",
        "INSERT INTO qvd_report_sort (module_name, table_name) VALUES ('MO', 'REG')"},
       "N|QVD_REPORT_SORT|MO|"},
      {"a view on the table before it with a column of the target",
       {"INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) "
        "VALUES ('V1', 'REG', 'RID', 'REGION')"},
       "N|QVD_LIBDEF_VIEW_COLS||V1"},
      {"a module on the table before it with a field of the intermediate table only",
       {"INSERT INTO qvd_screen_general (module_name, table_name) VALUES ('MI', 'ORD')",
        "INSERT INTO qvd_screen_fields (module_name, table_name) VALUES ('MI', 'CUST')"},
       "Y|||"},
      {"a module on the target with a field of the source", 
       {"INSERT INTO qvd_screen_general (module_name, table_name) VALUES ('MR', 'REG')",
        "INSERT INTO qvd_screen_fields (module_name, table_name) VALUES ('MR', 'ORD')"},
       "Y|||"},
  };
  for (bool bind : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (bind ? ", bound" : ", literals"));
      for (const std::string& row : c.rows) ASSERT_EQ(Exec(row), 0) << row << gVsOdbcErrorText;
      std::string used = "x", module = "x", third = "x", view = "x";
      {
        testing::BindParamsScope binding(bind);
        bldrChkFkWhereUsed("CUST", "REG", used, module, third, view, status);
      }
      EXPECT_EQ(status + "|" + used + "|" + module + "|" + view, c.answer);
      EXPECT_EQ(third, "");
      ODBC_rollback();
    }
  }
}

// Each of the six uses alone keeps the foreign key ORD -> CUST, with values
// written into the statements and with values bound to prepared ones.
TEST_P(Views, WhereUsedFindsEachUseWithAndWithoutBinding) {
  ExecOk("INSERT INTO qvd_screen_general (module_name, table_name) VALUES ('M1', 'ORD')");
  struct Case {
    const char* use;
    const char* insert;
    const char* module;
    const char* view;
  };
  const Case cases[] = {
      {"QVD_SCREEN_FIELDS", "INSERT INTO qvd_screen_fields (module_name, table_name) VALUES ('M1', 'CUST')", "M1", ""},
      {"QVD_SCREEN_FLDPAN",
       "INSERT INTO qvd_screen_fldpan (module_name, panel_name, table_name, column_name) "
       "VALUES ('M1', 'WOLK_PC_DBOX_BP', 'CUST', 'NAME')",
       "M1", ""},
      {"QVD_SCREEN_FORMNAMES", "INSERT INTO qvd_screen_formnames (module_name, table_name) VALUES ('M1', 'CUST')",
       "M1", ""},
      {"QVD_COMMON_SELECT",
       "INSERT INTO qvd_common_select (module_name, select_nr, table_name) VALUES ('M1', '01', 'CUST')", "M1", ""},
      {"QVD_REPORT_SORT", "INSERT INTO qvd_report_sort (module_name, table_name) VALUES ('M1', 'CUST')", "M1", ""},
      {"QVD_LIBDEF_VIEW_COLS",
       "INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) "
       "VALUES ('V1', 'CUST', 'NAME', 'CUST_NAME')",
       "", "V1"},
  };
  for (bool bind : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.use) + (bind ? ", bound" : ", literals"));
      ExecOk(c.insert);
      std::string used = "x", module = "x", third = "x", view = "x", status;
      {
        testing::BindParamsScope binding(bind);
        bldrChkFkWhereUsed("ORD", "CUST", used, module, third, view, status);
      }
      EXPECT_EQ(status, "N");
      EXPECT_EQ(used, c.use);
      EXPECT_EQ(module, c.module);
      EXPECT_EQ(third, "");
      EXPECT_EQ(view, c.view);
      // The use taken away, the key is free again.
      const std::string insert = c.insert;
      const std::string table = insert.substr(12, insert.find(' ', 12) - 12);
      ExecOk("DELETE FROM " + table + " WHERE table_name = 'CUST'");
      {
        testing::BindParamsScope binding(bind);
        bldrChkFkWhereUsed("ORD", "CUST", used, module, third, view, status);
      }
      EXPECT_EQ(status, "Y");
      EXPECT_EQ(used + module + third + view, "");
    }
  }
}

// A change of a foreign key's key columns reaches each of its paths (the
// direct one, those one step beyond its target and those one step before
// its source) and no other path, all nine key columns at once and without
// touching latest_update; a foreign key without paths changes nothing. The
// status pane shows the foreign key's delete, not the delete of a table's
// paths.
TEST_P(Views, KeyColumnsReachEveryPathOfTheForeignKeyAndNoOther) {
  AddRegionBehindCustomers();
  ASSERT_FALSE(HasFatalFailure());
  ExecOk("UPDATE qvd_libdef_unity SET latest_update = 'KEPT'");
  std::string set;
  for (int k = 1; k <= 9; ++k) set += (k > 1 ? ", " : "") + ("key_column_" + std::to_string(k)) + " = 'K" +
                                      std::to_string(k) + "'";
  ExecOk("UPDATE qvd_libdef_unitykeys SET " + set + " WHERE source_table = 'ORD' AND target_table = 'CUST'");
  ASSERT_EQ(ODBC_commit(), 0);
  // Every path as "table>interm>target latest_update src keys/int keys".
  auto paths = [this] {
    std::string cols = "table_name, interm_table, target_table, latest_update";
    for (const char* part : {"_src_table", "_int_table"})
      for (int k = 1; k <= 9; ++k) cols += ", key" + std::to_string(k) + part;
    ResultArray r = Query("SELECT " + cols + " FROM qvd_libdef_unity ORDER BY table_name, target_table, interm_table");
    std::vector<std::string> out;
    for (int row = 1; row <= r.UpperRow(); ++row) {
      std::string line;
      for (int c = 1; c <= r.Cols(); ++c) {
        if (c > 1) line += c <= 3 ? ">" : c <= 5 ? " " : c == 14 ? "/" : ",";
        line += platform::Trim(r.Str(c, row));
      }
      out.push_back(line);
    }
    return out;
  };
  // Nine key columns, the first one given.
  auto keys = [](const std::string& first) { return first + ",,,,,,,,"; };
  const std::string none = keys("") + "/" + keys("");
  const std::string all = "K1,K2,K3,K4,K5,K6,K7,K8,K9";
  struct Case {
    const char* what;
    std::function<void(std::string&, std::string&)> act;
    std::vector<std::string> after;  // the paths afterwards
  };
  auto update = [](const char* t, const char* g, const char* key, const char* mode) {
    return [=](std::string& m, std::string& st) { bldrUpdateFkPaths(t, g, key, mode, m, st); };
  };
  const Case cases[] = {
      {"the key columns of ORD -> CUST from its declared row", update("ORD", "CUST", "", "C"),
       {"CUST>>CUST KEPT " + none, "CUST>>REG KEPT " + keys("RID") + "/" + keys(""),
        "ORD>>CUST KEPT " + all + "/" + keys(""), "ORD>>ORD KEPT " + none,
        "ORD>CUST>REG KEPT " + all + "/" + keys("RID"), "REG>>REG KEPT " + none}},
      {"one key column for CUST -> REG", update("CUST", "REG", "NEWRID", "S"),
       {"CUST>>CUST KEPT " + none, "CUST>>REG KEPT " + keys("NEWRID") + "/" + keys(""),
        "ORD>>CUST KEPT " + keys("CID") + "/" + keys(""), "ORD>>ORD KEPT " + none,
        "ORD>CUST>REG KEPT " + keys("CID") + "/" + keys("NEWRID"), "REG>>REG KEPT " + none}},
      {"a foreign key without paths", update("REG", "ORD", "X", "S"), {}},
  };
  for (bool bind : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (bind ? ", bound" : ", literals"));
      const std::vector<std::string> before = paths();
      std::string message, status = "x";
      {
        testing::BindParamsScope binding(bind);
        c.act(message, status);
      }
      EXPECT_EQ(status, "Y") << message << gVsOdbcErrorText;
      EXPECT_EQ(paths(), c.after.empty() ? before : c.after);
      ODBC_rollback();
    }
  }

  std::string message, status;
  SetStatusBarInfo("");
  bldrDeleteFkPaths("CUST", "CUST", message, status);
  ASSERT_EQ(status, "Y") << message;
  EXPECT_EQ(StatusBarInfo(), "");
  ODBC_rollback();
  bldrDeleteFkPaths("CUST", "REG", message, status);
  ASSERT_EQ(status, "Y") << message;
  EXPECT_EQ(StatusBarInfo(), "Deleting foreign key connections...");
  // The direct path and the path one step before CUST are gone.
  EXPECT_EQ(paths(), (std::vector<std::string>{"CUST>>CUST KEPT " + none, "ORD>>CUST KEPT " + keys("CID") + "/" + keys(""),
                                                "ORD>>ORD KEPT " + none, "REG>>REG KEPT " + none}));
  SetStatusBarInfo("");
  ODBC_rollback();
}

// An existence check belongs to the view field it was set on: a rebuild of
// the view's fields gives it back to that field, also where the field's
// name is not its source column's, and to no field of another source
// column that happens to carry that name.
TEST_P(Views, RebuiltFieldsKeepTheirOwnExistenceChecks) {
  Service("I");
  ExecOk("INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) "
         "VALUES ('V1', 'ORD', 'CID', 'ID')");
  ExecOk("INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) "
         "VALUES ('V1', 'CUST', 'ID', 'CUST_ID')");
  Service("N");
  ExecOk("UPDATE qvd_libdef_fields SET target_table = 'CUST', existing_record = 'Y' "
         "WHERE table_name = 'V1' AND column_name = 'ID'");
  ASSERT_EQ(ODBC_commit(), 0);
  for (const char* action : {"U", "X"}) {
    SCOPED_TRACE(action);
    if (std::string(action) == "X") {
      ExecOk("DROP VIEW v1");
      ASSERT_EQ(ODBC_commit(), 0);
    }
    Service(action);
    ASSERT_EQ(ODBC_commit(), 0);
    ResultArray f = Query("SELECT column_name, target_table, existing_record FROM qvd_libdef_fields "
                          "WHERE table_name = 'V1' ORDER BY column_name");
    ASSERT_EQ(f.UpperRow(), 3);
    EXPECT_EQ(ResultColArr(f, "column_name"), (TextArray{"", "CUST_ID", "ID", "OID"}));
    EXPECT_EQ(ResultColArr(f, "existing_record"), (TextArray{"", "N", "Y", "N"}));
    EXPECT_EQ(ResultColArr(f, "target_table"), (TextArray{"", "", "CUST", ""}));
  }
}

// The working set of a rebuilt view: its related tables enter the table
// list in the order of its columns (by table name), numbered from 002; each
// column maps to its source's database name (the long name, or the name in
// lower case). Collecting gives the same lists and writes nothing.
TEST_P(Views, TheWorkingSetListsRelatedTablesByTheViewsColumnsAndCollectingWritesNothing) {
  AddTable("B");
  AddTable("A");
  AddField("B", "X", "0", 4);
  AddField("A", "Y", "0", 4);
  ExecOk("UPDATE qvd_libdef_fields SET col_name_long = 'y_long' WHERE table_name = 'A'");
  ExecOk("UPDATE qvd_libdef_relations SET table_name_long = 'b_long' WHERE table_name = 'B'");
  Service("I");
  for (const char* row : {"'V1', 'B', 'X', 'BX'", "'V1', 'A', 'Y', 'AY'", "'V1', 'CUST', 'NAME', 'CUST_NAME'"})
    ExecOk(std::string("INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) "
                       "VALUES (") + row + ")");
  std::string message, status = "Y";
  UpdateView("V1", message, status);
  UpdateViewCols("V1", "N", message, status);
  ASSERT_EQ(status, "Y") << message << gVsOdbcErrorText;
  ASSERT_EQ(ODBC_commit(), 0);
  auto tables = [] {
    std::vector<std::string> out;
    for (const ViewTable& t : ViewTableList) out.push_back(t.name + " " + t.db_name);
    return out;
  };
  auto columns = [] {
    std::vector<std::string> out;
    for (const ViewColumn& c : ViewColumnMap) out.push_back(c.view_column + " " + c.source_db_name + " " + c.table_number);
    return out;
  };
  const std::vector<std::string> want_tables = {"ORD ord", "A a", "B b_long", "CUST cust"};
  const std::vector<std::string> want_columns = {"AY y_long 002", "BX x 003", "CUST_NAME name 004", "OID oid 001"};
  EXPECT_EQ(tables(), want_tables);
  EXPECT_EQ(columns(), want_columns);
  ResultArray f = Query("SELECT column_name, view_dbkey_ind, start_pos_asc, col_name_long FROM qvd_libdef_fields "
                        "WHERE table_name = 'V1' ORDER BY start_pos_asc");
  ASSERT_EQ(f.UpperRow(), 4);
  EXPECT_EQ(ResultColArr(f, "column_name"), (TextArray{"", "AY", "BX", "CUST_NAME", "OID"}));
  EXPECT_EQ(ResultColArr(f, "view_dbkey_ind"), (TextArray{"", "2", "3", "4", "1"}));
  EXPECT_EQ(ResultColArr(f, "start_pos_asc"), (TextArray{"", "0001", "0002", "0003", "0004"}));
  EXPECT_EQ(ResultColArr(f, "col_name_long"), (TextArray{"", "", "", "", ""}));

  // Collecting, after the rows were changed by hand: the same lists, the
  // rows as they were.
  ExecOk("UPDATE qvd_libdef_fields SET comment_text = 'by hand' WHERE table_name = 'V1'");
  ExecOk("UPDATE qvd_libdef_relations SET description = 'by hand' WHERE table_name = 'V1'");
  ASSERT_EQ(ODBC_commit(), 0);
  ViewTableList.clear();
  ViewColumnMap.clear();
  message = "NEWDBCREATEVIEW";
  UpdateView("V1", message, status);
  UpdateViewCols("V1", "NEWDBCREATEVIEW", message, status);
  ASSERT_EQ(status, "Y") << message << gVsOdbcErrorText;
  EXPECT_EQ(tables(), want_tables);
  EXPECT_EQ(columns(), want_columns);
  ODBC_rollback();
  EXPECT_EQ(Count("qvd_libdef_fields", "table_name = 'V1' AND comment_text = 'by hand'"), 4);
  EXPECT_EQ(Count("qvd_libdef_relations", "table_name = 'V1' AND description = 'by hand'"), 1);
}

// A changed table or column reaches every view built on it: the relations
// rows of the table's own views, and each view field taken from the column
// with its key part as the field's base table decides, its positions
// recomputed once per view and its existence check kept.
TEST_P(Views, TableAndColumnChangesReachEveryViewBuiltOnThem) {
  ExecOk("INSERT INTO qvd_libdef_views (view_name, table_name, comment_text, description, single_table) "
         "VALUES ('V2', 'CUST', 'Customers', 'Customers', 'Y')");
  ExecOk("INSERT INTO qvd_libdef_views (view_name, table_name, comment_text, description, single_table) "
         "VALUES ('V3', 'ORD', 'Orders', 'Orders', 'N')");
  Service("I");
  ExecOk("INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) "
         "VALUES ('V1', 'CUST', 'ID', 'CUST_ID')");
  ExecOk("INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) "
         "VALUES ('V1', 'CUST', 'NAME', 'CUST_NAME')");
  Service("N");
  using Pair = std::pair<const char*, const char*>;
  for (const Pair& call : {Pair{"V2", "A"}, Pair{"V2", "N"}, Pair{"V3", "I"}, Pair{"V3", "N"}}) {
    std::string message, status;
    ViewService(call.first, call.second, message, status);
    ASSERT_EQ(status, "Y") << call.first << " " << call.second << ": " << message << gVsOdbcErrorText;
  }
  for (const char* v : {"V1", "V2", "V3"}) dict_calcStartPositions(v);
  ExecOk("UPDATE qvd_libdef_fields SET target_table = 'ORD', existing_record = 'Y' "
         "WHERE table_name = 'V2' AND column_name = 'ID'");
  ASSERT_EQ(ODBC_commit(), 0);
  auto field = [this](const char* view, const char* column, const char* what) {
    return One(std::string("SELECT ") + what + " FROM qvd_libdef_fields WHERE table_name = '" + view +
                   "' AND column_name = '" + column + "'",
               what);
  };
  const std::string v1_oid = field("V1", "OID", "start_pos"), v1_name = field("V1", "CUST_NAME", "start_pos"),
                    v2_name = field("V2", "NAME", "start_pos");

  // A column that no view uses, and a table that is the base of no view.
  std::string message, status = "Y";
  UpdateViewTabCol("ORD", "CID", "Y", message, status);
  UpdateViewTables("CUST", message, status);
  ASSERT_EQ(status, "Y") << message;
  EXPECT_EQ(One("SELECT delete_module FROM qvd_libdef_relations WHERE table_name = 'V2'", "delete_module"), "");

  ExecOk("UPDATE qvd_libdef_fields SET comment_text = 'The customer''s id', char_stored = 8 "
         "WHERE table_name = 'CUST' AND column_name = 'ID'");
  UpdateViewTabCol("CUST", "ID", "Y", message, status);
  ASSERT_EQ(status, "Y") << message;
  for (const Pair& f : {Pair{"V1", "CUST_ID"}, Pair{"V2", "ID"}}) {
    SCOPED_TRACE(f.first);
    EXPECT_EQ(field(f.first, f.second, "comment_text"), "The customer's id");
    EXPECT_EQ(field(f.first, f.second, "char_stored"), "8");
  }
  EXPECT_EQ(field("V2", "ID", "key_part_1"), "1");      // the key of V2's base table
  EXPECT_EQ(field("V1", "CUST_ID", "key_part_1"), "0");  // a related table's key in V1
  EXPECT_EQ(field("V2", "ID", "target_table"), "ORD");
  EXPECT_EQ(field("V2", "ID", "existing_record"), "Y");
  // Four more stored characters move the later fields by four, once.
  EXPECT_EQ(std::stol(field("V2", "NAME", "start_pos")), std::stol(v2_name) + 4);
  EXPECT_EQ(std::stol(field("V1", "CUST_NAME", "start_pos")), std::stol(v1_name) + 4);
  EXPECT_EQ(field("V1", "OID", "start_pos"), v1_oid);  // V1's key field stands first

  ExecOk("UPDATE qvd_libdef_relations SET delete_module = 'M', child_table_10 = 'C10', delete_code_10 = 'Z' "
         "WHERE table_name = 'ORD'");
  UpdateViewTables("ORD", message, status);
  ASSERT_EQ(status, "Y") << message;
  for (const char* v : {"V1", "V3"}) {
    ResultArray r = Query(std::string("SELECT delete_module, child_table_10, delete_code_10 FROM qvd_libdef_relations "
                                      "WHERE table_name = '") + v + "'");
    EXPECT_EQ(ResultColStr(r, "delete_module") + ResultColStr(r, "child_table_10") + ResultColStr(r, "delete_code_10"),
              "MC10Z")
        << v;
  }
  EXPECT_EQ(One("SELECT delete_module FROM qvd_libdef_relations WHERE table_name = 'V2'", "delete_module"), "");
}

// "U" drops the database view before it creates it again and "X" only
// creates it; "D" without view support in the database leaves its view
// alone; "R" for a name that no view uses answers "Y".
TEST_P(Views, ActionsDropAndCreateTheDatabaseViewAsTheyShould) {
  Service("I");
  Service("N");
  ASSERT_EQ(ODBC_commit(), 0);
  ExecOk("DROP VIEW v1");
  ASSERT_EQ(ODBC_commit(), 0);
  Service("U", "E");
  EXPECT_EQ(last_message, "Unexpected error in DropView");
  Service("X");
  ASSERT_EQ(ODBC_commit(), 0);
  EXPECT_TRUE(ViewInCatalog("v1"));
  Service("X", "E");
  EXPECT_EQ(last_message, "Unexpected error in CreateView");
  Service("U");
  ASSERT_EQ(ODBC_commit(), 0);

  std::string message, status;
  ViewService("ORD_NOT_IN_A_VIEW", "R", message, status);
  EXPECT_EQ(status + message, "Y");

  const std::string views = gVsDdlViews;
  gVsDdlViews = "N";
  Service("D");
  gVsDdlViews = views;
  ASSERT_EQ(ODBC_commit(), 0);
  EXPECT_EQ(Count("qvd_libdef_views", "view_name = 'V1'"), 0);
  EXPECT_EQ(Count("qvd_libdef_fields", "table_name = 'V1'"), 0);
  EXPECT_TRUE(ViewInCatalog("v1"));
}

INSTANTIATE_TEST_SUITE_P(Dbms, Views, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres), testing::DbmsName);

INSTANTIATE_TEST_SUITE_P(Dbms, DesignDb, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres), testing::DbmsName);

}  // namespace
}  // namespace design
