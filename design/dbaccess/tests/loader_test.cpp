// The TableStructure File: its lines, the catalog export, the loader in its
// modes, and a new design database created from NEW_DSET.IMP.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/structure_file.h"
#include "design/dbaccess/tests/db_fixture.h"
#include "platform/base/text.h"

namespace design {
namespace {

namespace fs = std::filesystem;
using testing::DbTest;
using testing::Dbms;

std::string NewDatasetPath() {
  return std::string(PRAVIK_SOURCE_DIR) + "/design/templates/DSETINFO/NEW_DSET";
}

void WriteFile(const fs::path& p, const std::vector<std::string>& lines) {
  std::ofstream out(p, std::ios::binary);
  out << platform::JoinCrlf(lines);
}

std::vector<std::string> ReadLines(const fs::path& p) {
  std::vector<std::string> lines;
  EXPECT_TRUE(ReadStructFileLines(p.string(), lines)) << p;
  return lines;
}

// Tables of a file with their column lines, names and markers upper-cased.
using Layout = std::map<std::string, std::vector<StructColumnLine>>;
Layout ReadLayout(const std::string& path_without_ext) {
  Layout layout;
  std::string table;
  for (const auto& l : ReadLines(path_without_ext + ".IMP")) {
    switch (ClassifyStructLine(l)) {
      case StructLineKind::kTable:
        table = platform::ToUpperAscii(ParseTableLine(l).name);
        layout[table];
        break;
      case StructLineKind::kColumn: {
        auto c = ParseColumnLine(l);
        c.name = platform::ToUpperAscii(c.name);
        layout[table].push_back(c);
        break;
      }
      default:
        break;
    }
  }
  return layout;
}

// ------------------------------------------------------------ file format

TEST(StructureFileLines, SplitDataLinesAtEverySeparator) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitDataLine("*|*A*|*B"), (V{"A", "B"}));
  EXPECT_EQ(SplitDataLine("*|*A*|*"), (V{"A", ""}));
  EXPECT_EQ(SplitDataLine("*|*"), (V{""}));
  EXPECT_EQ(SplitDataLine("*|**|*"), (V{"", ""}));
  EXPECT_EQ(SplitDataLine("*|*a #|#COLUMN= b*|*c"), (V{"a #|#COLUMN= b", "c"}));
}

TEST(StructureFileLines, ReadMarkersWithoutRegardToCase) {
  EXPECT_EQ(ClassifyStructLine("#|#table=t#|#shortname=#|#descr=x"), StructLineKind::kTable);
  auto c = ParseColumnLine("#|#column=name#|#shortname=nm#|#descr=a #|# b#|#datatype=VARYING(30)#|#scale=0#|#primkey=1");
  EXPECT_EQ(c.name, "name");
  EXPECT_EQ(c.short_name, "nm");
  EXPECT_EQ(c.description, "a #|# b");
  EXPECT_EQ(c.data_type, "VARYING(30)");
  EXPECT_EQ(c.key_position, "1");
  // A missing marker ends the reading: the field before it stays empty.
  auto d = ParseColumnLine("#|#COLUMN=x#|#SHORTNAME=s#|#DATATYPE=WORD");
  EXPECT_EQ(d.name, "x");
  EXPECT_EQ(d.short_name, "");
  EXPECT_EQ(d.data_type, "");
  auto f = ParseForeignKeyLine("#|#FKTABLE=P#|#SRCCOL1=A#|#SRCCOL2=B");
  EXPECT_EQ(f.target, "P");
  EXPECT_EQ(f.columns[1], "A");
  EXPECT_EQ(f.columns[2], "B");
  auto g = ParseForeignKeyLine(ForeignKeyLineText(f, true));
  EXPECT_EQ(g.columns[2], "B");
  EXPECT_EQ(g.columns[3], "");
  EXPECT_EQ(ParseForeignKeyLine("#|#FKTABLE=P").target, "");
}

TEST(StructureFileLines, DataTypeWordsFollowTheOdbcType) {
  struct Case {
    const char* type;
    const char* precision;
    const char* length;
    const char* word;
  } cases[] = {{"1", "10", "10", "CHAR(10)"}, {"2", "8", "10", "INTEGER"}, {"2", "15", "17", "QUAD"},
               {"3", "22", "24", "DOUBLE"},   {"3", "5", "7", "WORD"},     {"12", "40", "40", "VARYING(40)"},
               {"-7", "1", "1", "CHAR(1)"},   {"6", "53", "8", "DOUBLE"},  {"6", "24", "4", "REAL"},
               {"11", "19", "16", "DATE"},    {"-5", "19", "8", "QUAD"},   {"99", "1", "1", ""}};
  for (const auto& c : cases) EXPECT_EQ(pODBC_structDataType(c.type, c.precision, c.length), c.word) << c.type;
}

TEST(StructureFileLoader, RemembersDesignTablesConvertedToTheDbms) {
  platform::testing::TempDir dir;
  WriteFile(dir / "F.IMP", {"#|#TABLE=qvd_libdef_views#|#SHORTNAME=VIEWS#|#DESCR=",
                            "#|#COLUMN=view_name#|#SHORTNAME=#|#DESCR=#|#DATATYPE=CHAR(20)#|#SCALE=0#|#PRIMKEY=1",
                            "#|#COLUMN=latest_update#|#SHORTNAME=#|#DESCR=#|#DATATYPE=DATE#|#SCALE=0#|#PRIMKEY=0",
                            "*|*V1*|*", "#|#TABLE=qvd_screen_fields#|#SHORTNAME=#|#DESCR=",
                            "#|#COLUMN=row#|#SHORTNAME=#|#DESCR=#|#DATATYPE=CHAR(2)#|#SCALE=0#|#PRIMKEY=0"});
  gVsStructFilePath = (dir / "F").string();
  gVsViewWord = "vie";
  gVsDriverKind = "ODBCdrvMSAccess020";
  ASSERT_EQ(ODBC_loadTableStructureFile("QVD_ORIG_INFO"), 0);
  ASSERT_EQ(gVtOrigColumnInfo.size(), 4u);
  EXPECT_EQ(gVtOrigColumnInfo[1][1], "QVD_LIBDEF_VIES");
  EXPECT_EQ(gVtOrigColumnInfo[1][2], "VIE_NAME");
  EXPECT_EQ(gVtOrigColumnInfo[2][5], "CHAR(19)");
  EXPECT_EQ(gVtOrigColumnInfo[3][2], "VT_ROW");

  gVsViewWord = "view";
  gVsDriverKind = "ODBCdrvVNX";
  ASSERT_EQ(ODBC_loadTableStructureFile("QVD_ORIG_INFO"), 0);
  ASSERT_EQ(gVtOrigColumnInfo.size(), 4u);  // the second run replaces the first
  EXPECT_EQ(gVtOrigColumnInfo[1][1], "QVD_LIBDEF_VIEWS");
  EXPECT_EQ(gVtOrigColumnInfo[2][5], "DATE");
  EXPECT_EQ(gVtOrigColumnInfo[3][2], "ROW");
  // The remembered columns would convert the design tables of later loads.
  gVtOrigColumnInfo.assign(1, OrigColumnRow{});
  gVsDriverKind.clear();
}

TEST(StructureFileLoader, ModifyInfoRewritesNamesAndLeavesRemovedTablesOut) {
  platform::testing::TempDir dir;
  WriteFile(dir / "F.IMP", {"#|#PRAVIK V3.1#|#DATASET=X#|#FROM DB=SQLite, 3",
                            "#|#TABLE=orders#|#SHORTNAME=#|#DESCR=Orders",
                            "#|#COLUMN=id#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=1",
                            "#|#COLUMN=cust#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=0",
                            "#|#FKTABLE=customers#|#SRCCOL1=cust", "*|*1*|*7",
                            "#|#TABLE=scratch#|#SHORTNAME=#|#DESCR=",
                            "#|#COLUMN=x#|#SHORTNAME=#|#DESCR=#|#DATATYPE=WORD#|#SCALE=0#|#PRIMKEY=0", "*|*1"});
  gVtImportTableCatalog = {{}, {"", "orders", "ORDER_HEAD", "ORDHD", "", "1"}, {"", "scratch", "", "", "r old", "3"},
                           {"", "customers", "CUSTOMER", "", "", "4"}};
  gVtImportColumnCatalog = {{}, {"", "orders", "id", "ORDER_ID", "", ""}, {"", "orders", "cust", "CUSTOMER_ID", "", ""},
                            {"", "scratch", "x", "", "", ""}};
  gVsStructFilePath = (dir / "F").string();
  // A link planted at the working file's name is never followed: it is
  // removed, and the run's own F.TMP takes the .IMP name at the end.
  { std::ofstream(dir / "victim", std::ios::binary) << "keep me"; }
  std::filesystem::create_symlink(dir / "victim", dir / "F.TMP");
  ASSERT_EQ(ODBC_loadTableStructureFile("MODIFY_INFO"), 0);
  EXPECT_EQ(platform::ReadFileBytes(dir / "victim").value_or(""), "keep me");
  auto lines = ReadLines(dir / "F.IMP");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "#|#PRAVIK V3.1#|#DATASET=X#|#FROM DB=SQLite, 3");
  EXPECT_EQ(lines[1], "#|#TABLE=ORDER_HEAD#|#SHORTNAME=ORDHD#|#DESCR=Orders");
  EXPECT_EQ(lines[2], "#|#COLUMN=ORDER_ID#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=1");
  EXPECT_EQ(lines[4],
            "#|#FKTABLE=CUSTOMER#|#SRCCOL1=CUSTOMER_ID#|#SRCCOL2=#|#SRCCOL3=#|#SRCCOL4=#|#SRCCOL5=#|#SRCCOL6=#|#"
            "SRCCOL7=#|#SRCCOL8=#|#SRCCOL9=");
  EXPECT_EQ(lines[5], "*|*1*|*7");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "F.TMP")));
  EXPECT_FALSE(fs::is_symlink(dir / "F.IMP"));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find("F.IMP."), std::string::npos) << e.path();
}

// A new dataset has the system rows of the demo dataset: the standard
// messages of both design-module kinds, every common message and the
// reserved words, which the generator's reader needs.
TEST(StructureFileLoader, NewDatasetHasTheSystemRowsOfTheDemo) {
  auto data_lines = [](const std::string& path, const std::string& table) {
    std::vector<std::string> rows;
    bool in = false;
    for (const auto& l : ReadLines(path)) {
      if (ClassifyStructLine(l) == StructLineKind::kTable) in = platform::ToLowerAscii(ParseTableLine(l).name) == table;
      if (in && ClassifyStructLine(l) == StructLineKind::kData) rows.push_back(l);
    }
    return rows;
  };
  const std::string demo = std::string(PRAVIK_SOURCE_DIR) + "/design/templates/DSETINFO/KIVROD.IMP";
  for (const char* table : {"qvd_lang_message", "qvd_system_res_words"}) {
    const auto rows = data_lines(NewDatasetPath() + ".IMP", table);
    EXPECT_EQ(rows, data_lines(demo, table)) << table;
    EXPECT_FALSE(rows.empty()) << table;
  }
  int standard = 0;
  for (const auto& l : data_lines(NewDatasetPath() + ".IMP", "qvd_lang_message")) {
    const auto v = SplitDataLine(l);
    if (!v.empty() && (v[0] == "M_TAB" || v[0] == "S_TAB")) ++standard;
  }
  EXPECT_GT(standard, 0);
}

TEST(StructureFileLoader, MissingFileIsReported) {
  testing::BoxAnswerer user;
  gVsStructFilePath = "/nonexistent/dir/F";
  EXPECT_EQ(ODBC_loadTableStructureFile("DATA_TO_DBASE"), -1);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].prompt, "Can not open /nonexistent/dir/F.IMP");
}

// ---------------------------------------------------------- on databases

class Loading : public DbTest {
 protected:
  int RowCount(const std::string& table) {
    ResultArray r;
    if (Exec("SELECT COUNT(*) AS n FROM " + table, &r) != 0) return -1;
    return std::stoi(std::string(r.Get(1, 1)));
  }
  void DropAll(const TextArray& tables) {
    for (std::size_t i = 1; i < tables.size(); ++i) ExecOk("DROP TABLE " + QuoteIdent(tables[i]));
  }
};

TEST_P(Loading, NewDesignDatabaseListsBackAndLoadsAgain) {
  Connect();
  gVsStructFilePath = NewDatasetPath();
  ASSERT_EQ(ODBC_loadTableStructureFile("DATA_TO_DBASE"), 0);
  EXPECT_TRUE(boxes.empty()) << boxes.front().prompt;
  EXPECT_EQ(RowCount("qvd_lang_message"), 374);
  EXPECT_EQ(RowCount("qvd_system_def_opt"), 1);
  EXPECT_EQ(RowCount("qvd_libdef_gl_format"), 13);
  ResultArray r;
  ASSERT_EQ(Exec("SELECT base_language FROM qvd_system_lang WHERE system_key = 'SYSTEM         '", &r), 0);
  EXPECT_EQ(ResultColStr(r, "base_language"), "ENG");
  ASSERT_EQ(Exec("SELECT char_set_info FROM qvd_system_def_opt WHERE system_key = 'SYSTEM'", &r), 0);
  // The unique index of a design table refuses a second row with its key.
  EXPECT_LT(Exec("INSERT INTO qvd_system_operator (op_username) VALUES ('ADMIN')"), 0);
  ODBC_rollback();

  // List the catalog back into a TableStructure File.
  TextArray tables;
  ASSERT_EQ(ODBC_listTables(tables), 0);
  EXPECT_EQ(tables.size(), 34u);
  gVsStructFilePath = (tmp / "LISTED").string();
  ASSERT_EQ(ODBC_createTableStructureFile(tables, "IMPORT"), 0);
  const Layout shipped = ReadLayout(NewDatasetPath());
  const Layout listed = ReadLayout(gVsStructFilePath);
  ASSERT_EQ(listed.size(), shipped.size());
  for (const auto& [table, cols] : shipped) {
    ASSERT_TRUE(listed.count(table)) << table;
    const auto& got = listed.at(table);
    ASSERT_EQ(got.size(), cols.size()) << table;
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const auto& want = cols[i];
      const auto& have = got[i];
      // The loader takes the row column as vt_row on every DBMS but Rdb.
      EXPECT_EQ(have.name, want.name == "ROW" ? "VT_ROW" : want.name) << table;
      // The loader creates latest_update as CHAR(19) on every DBMS but Rdb.
      std::string type = want.name == "LATEST_UPDATE" ? "CHAR(19)" : want.data_type;
      // The loader creates the packed prototype data as VARYING(1) on every
      // DBMS but Rdb.
      if (want.name.rfind("PACKED_INFO_0", 0) == 0) type = "VARYING(1)";
      // What the catalogs report differs from what was created:
      // - no catalog lists a unique index through SQLPrimaryKeys, and the
      //   loader creates unique indexes, not primary keys: every key
      //   position comes back "0";
      EXPECT_EQ(have.key_position, "0") << table << "." << have.name;
      // - the types are those created, and integer, text and date columns
      //   have no scale (the SQLite driver reports CHAR(n) as VARCHAR(n) and
      //   a scale of 10 for every column, but keeps the declared type).
      EXPECT_EQ(have.data_type, type) << table << "." << have.name;
      EXPECT_EQ(have.scale, "0") << table << "." << have.name;
    }
  }
  std::size_t listed_columns = 0;
  for (const auto& [table, cols] : listed) listed_columns += cols.size();
  EXPECT_EQ(gVtImportColumnCatalog.size(), 1 + listed_columns);

  // Store the rows into the listed file, drop everything, and load the file
  // again with the shipped definitions of the design tables: the same
  // tables, columns and rows come back.
  gViRowsPerPage = 15;
  ASSERT_EQ(ODBC_loadTableStructureFile("DATA_TO_FILE"), 0);
  DropAll(tables);
  gVsStructFilePath = NewDatasetPath();
  ASSERT_EQ(ODBC_loadTableStructureFile("QVD_ORIG_INFO"), 0);
  gVsStructFilePath = (tmp / "LISTED").string();
  ASSERT_EQ(ODBC_loadTableStructureFile("DATA_TO_DBASE"), 0);
  EXPECT_TRUE(boxes.empty()) << boxes.front().prompt;
  EXPECT_EQ(RowCount("qvd_lang_message"), 374);
  EXPECT_LT(Exec("INSERT INTO qvd_system_operator (op_username) VALUES ('ADMIN')"), 0);
  ODBC_rollback();
  TextArray again;
  ASSERT_EQ(ODBC_listTables(again), 0);
  gVsStructFilePath = (tmp / "AGAIN").string();
  ASSERT_EQ(ODBC_createTableStructureFile(again, ""), 0);
  const Layout relisted = ReadLayout(gVsStructFilePath);
  ASSERT_EQ(relisted.size(), listed.size());
  for (const auto& [table, cols] : listed) {
    ASSERT_EQ(relisted.at(table).size(), cols.size()) << table;
    for (std::size_t i = 0; i < cols.size(); ++i) {
      EXPECT_EQ(relisted.at(table)[i].name, cols[i].name);
      EXPECT_EQ(relisted.at(table)[i].data_type, cols[i].data_type) << table << "." << cols[i].name;
    }
  }
}

// The exported file named where a link was planted: the link's target stays
// as it was and the file takes the link's place.
TEST_P(Loading, CatalogExportNeverWritesThroughALink) {
  Connect();
  ExecOk("CREATE TABLE p_tab (a INTEGER NOT NULL PRIMARY KEY)");
  TextArray tables;
  ASSERT_EQ(ODBC_listTables(tables), 0);
  gVsDataset = "TEST";
  gVsStructFilePath = (tmp / "CAT").string();
  const std::filesystem::path victim = tmp / "victim";
  std::ofstream(victim, std::ios::binary) << "keep me";
  std::filesystem::create_symlink(victim, tmp / "CAT.IMP");
  ASSERT_EQ(ODBC_createTableStructureFile(tables, ""), 0);
  EXPECT_EQ(platform::ReadFileBytes(victim).value_or(""), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(tmp / "CAT.IMP"));
  auto lines = ReadLines(tmp / "CAT.IMP");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("#|#PRAVIK V3.1#|#DATASET=TEST#|#FROM DB=", 0), 0u) << lines[0];
}

TEST_P(Loading, CatalogExportWritesKeysAndForeignKeys) {
  Connect();
  ExecOk("CREATE TABLE p_tab (a INTEGER NOT NULL, b INTEGER NOT NULL, amount NUMERIC(8,2), PRIMARY KEY (a, b))");
  ExecOk("CREATE TABLE c_tab (x INTEGER NOT NULL PRIMARY KEY, pa INTEGER, pb INTEGER, qa INTEGER, qb INTEGER, "
         "note VARCHAR(40), FOREIGN KEY (pa, pb) REFERENCES p_tab (a, b), FOREIGN KEY (qa, qb) REFERENCES p_tab (a, b))");
  ExecOk("CREATE VIEW v_tab AS SELECT x FROM c_tab");
  TextArray tables;
  ASSERT_EQ(ODBC_listTables(tables), 0);
  ASSERT_EQ(tables.size(), 3u);  // views are not listed
  gVsDataset = "TEST";
  gVsStructFilePath = (tmp / "CAT").string();
  ASSERT_EQ(ODBC_createTableStructureFile(tables, ""), 0);
  auto lines = ReadLines(tmp / "CAT.IMP");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("#|#PRAVIK V3.1#|#DATASET=TEST#|#FROM DB=" + ODBC_getInfo("SQL_DBMS_NAME") + ", ", 0), 0u);
  std::vector<std::string> fk_lines;
  std::map<std::string, StructColumnLine> columns;
  for (const auto& l : lines) {
    if (ClassifyStructLine(l) == StructLineKind::kForeignKey) fk_lines.push_back(l);
    if (ClassifyStructLine(l) == StructLineKind::kColumn) columns[ParseColumnLine(l).name] = ParseColumnLine(l);
  }
  // Two keys to the same table: one line, with the columns of the key the
  // driver lists first, and the duplicate message.
  ASSERT_EQ(fk_lines.size(), 1u);
  EXPECT_TRUE(fk_lines[0] == "#|#FKTABLE=p_tab#|#SRCCOL1=pa#|#SRCCOL2=pb" ||
              fk_lines[0] == "#|#FKTABLE=p_tab#|#SRCCOL1=qa#|#SRCCOL2=qb")
      << fk_lines[0];
  int duplicates = 0;
  for (const auto& b : boxes)
    if (b.prompt == "Duplicate relationships between c_tab and p_tab found.\r\n\r\nOnly the first relationship will be "
                    "imported.")
      ++duplicates;
  EXPECT_EQ(duplicates, 1);
  EXPECT_EQ(columns["a"].key_position, "1");
  EXPECT_EQ(columns["b"].key_position, "2");
  EXPECT_EQ(columns["x"].key_position, "1");
  EXPECT_EQ(columns["note"].key_position, "0");
  EXPECT_EQ(columns["note"].data_type, "VARYING(40)");
  // NUMERIC(8,2): PostgreSQL reports it as it is, SQLite in its declared type.
  EXPECT_EQ(columns["amount"].data_type, "INTEGER");
  EXPECT_EQ(columns["amount"].scale, "2");
  EXPECT_EQ(columns["a"].scale, "0");

  // An empty list writes no file.
  gVsStructFilePath = (tmp / "NONE").string();
  EXPECT_EQ(ODBC_createTableStructureFile(TextArray{""}, ""), 0);
  EXPECT_FALSE(fs::exists(tmp / "NONE.IMP"));
}

INSTANTIATE_TEST_SUITE_P(Dbms, Loading, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres), testing::DbmsName);

}  // namespace
}  // namespace design
