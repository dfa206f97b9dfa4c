// Copying a design database through a TableStructure File: load, export and
// load again, on one DBMS and across SQLite and PostgreSQL, keeps every type
// and every cell; dates do not move with the client's time zone; a long
// value is written whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "design/dbaccess/structure_file.h"
#include "design/dbaccess/tests/db_fixture.h"
#include "platform/base/text.h"

namespace design {
namespace {

namespace fs = std::filesystem;
using testing::DbTest;
using testing::Dbms;

// Every type word with values at its edges, written as the export writes
// them, so that an export of the loaded rows gives these lines again.
const std::vector<std::string> kTable = {
    "#|#TABLE=rt_all#|#SHORTNAME=#|#DESCR=",
    "#|#COLUMN=k#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=0",
    "#|#COLUMN=c#|#SHORTNAME=#|#DESCR=#|#DATATYPE=CHAR(10)#|#SCALE=0#|#PRIMKEY=0",
    "#|#COLUMN=v#|#SHORTNAME=#|#DESCR=#|#DATATYPE=VARYING(30)#|#SCALE=0#|#PRIMKEY=0",
    "#|#COLUMN=w#|#SHORTNAME=#|#DESCR=#|#DATATYPE=WORD#|#SCALE=0#|#PRIMKEY=0",
    "#|#COLUMN=i#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=0",
    "#|#COLUMN=i2#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=2#|#PRIMKEY=0",
    "#|#COLUMN=q#|#SHORTNAME=#|#DESCR=#|#DATATYPE=QUAD#|#SCALE=0#|#PRIMKEY=0",
    "#|#COLUMN=q3#|#SHORTNAME=#|#DESCR=#|#DATATYPE=QUAD#|#SCALE=3#|#PRIMKEY=0",
    "#|#COLUMN=r#|#SHORTNAME=#|#DESCR=#|#DATATYPE=REAL#|#SCALE=0#|#PRIMKEY=0",
    "#|#COLUMN=d#|#SHORTNAME=#|#DESCR=#|#DATATYPE=DOUBLE#|#SCALE=0#|#PRIMKEY=0",
    "#|#COLUMN=t#|#SHORTNAME=#|#DESCR=#|#DATATYPE=DATE#|#SCALE=0#|#PRIMKEY=0",
    "*|*1*|*abc*|*it's x*|*-32768*|*2147483647*|*12345.67*|*9223372036854775807*|*-12345678901.234*|*1.5*|*1e+300"
    "*|*2001-03-04 05:06:07.50",
    "*|*2*|**|**|*0*|*-2147483648*|*-0.5*|*-9223372036854775808*|*0.001*|*0.1*|*1.0000000000000002"
    "*|*2001-03-04 05:06:07.05",
    "*|*3*|*x*|*y*|*32767*|*0*|*0*|*0*|*0*|*0*|*-2.5e-300*|*1858-11-17 00:00:00.00",
};

class RoundTrip : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    own = {data_source, user, password};
  }
  struct Source {
    std::string data_source, user, password;
  };
  // Connects to the test's own database, or to an SQLite file.
  void Use(const Source& s) {
    Disconnect();
    data_source = s.data_source, user = s.user, password = s.password;
    Connect();
  }
  Source SqliteFile(const std::string& name) {
    if (!fs::exists(tmp / name)) EXPECT_EQ(CreateDesignDatabaseFile(tmp / name), "");
    return {(tmp / name).string(), "", ""};
  }

  void Load(const std::string& name, const std::vector<std::string>& lines) {
    {
      std::ofstream out(tmp / (name + ".IMP"), std::ios::binary);
      out << platform::JoinCrlf(lines);
    }
    gVsStructFilePath = (tmp / name).string();
    ASSERT_EQ(ODBC_loadTableStructureFile("DATA_TO_DBASE"), 0);
    ASSERT_TRUE(boxes.empty()) << boxes.front().prompt;
  }
  // The catalog and rows of the connected database, without the header.
  std::vector<std::string> Export(const std::string& name) {
    TextArray tables;
    EXPECT_EQ(ODBC_listTables(tables), 0);
    gVsStructFilePath = (tmp / name).string();
    EXPECT_EQ(ODBC_createTableStructureFile(tables, ""), 0);
    EXPECT_EQ(ODBC_loadTableStructureFile("DATA_TO_FILE"), 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front().prompt;
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadStructFileLines(gVsStructFilePath + ".IMP", lines));
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
  // kTable as the export of the connected database writes it: PostgreSQL's
  // catalog gives its timestamp the scale 6, the digits of its fractions of
  // a second.
  std::vector<std::string> Exported() const {
    std::vector<std::string> lines = kTable;
    if (gVsDriverKind == "ODBCdrvPostgreSQL")
      for (auto& l : lines)
        if (l == "#|#COLUMN=t#|#SHORTNAME=#|#DESCR=#|#DATATYPE=DATE#|#SCALE=0#|#PRIMKEY=0")
          l = "#|#COLUMN=t#|#SHORTNAME=#|#DESCR=#|#DATATYPE=DATE#|#SCALE=6#|#PRIMKEY=0";
    return lines;
  }
  Source own;
};

// Load, export, load the export into a fresh database and export again:
// the types and every cell come back as the file had them.
TEST_P(RoundTrip, TypesAndCellsSurviveLoadExportLoad) {
  Use(own);
  Load("F0", kTable);
  const auto first = Export("F1");
  EXPECT_EQ(first, Exported());
  Use(SqliteFile("again.db"));
  Load("F1", first);
  EXPECT_EQ(Export("F2"), kTable);
}

// The same across the two DBMSs: PostgreSQL to SQLite and back. One
// instance runs the copies both ways, so it runs on PostgreSQL only.
class RoundTripAcross : public RoundTrip {};

TEST_P(RoundTripAcross, TypesAndCellsSurviveCopiesBetweenDbmss) {
  Use(own);
  Load("F0", kTable);
  const auto from_postgres = Export("F1");
  EXPECT_EQ(from_postgres, Exported());
  Use(SqliteFile("copy.db"));
  Load("F1", from_postgres);
  const auto from_sqlite = Export("F2");
  EXPECT_EQ(from_sqlite, kTable);
  Use(own);
  ExecOk("DROP TABLE rt_all");
  Load("F2", from_sqlite);
  EXPECT_EQ(Export("F3"), Exported());
}

// A date is the same moment whatever time zone the client is in.
TEST_P(RoundTrip, DatesDoNotMoveWithTheClientsTimeZone) {
  const char* old = std::getenv("PGTZ");
  const std::string saved = old ? old : "";
  setenv("PGTZ", "UTC", 1);
  Use(own);
  Load("F0", kTable);
  setenv("PGTZ", "Asia/Tokyo", 1);
  Use(own);
  const auto lines = Export("F1");
  if (old) setenv("PGTZ", saved.c_str(), 1); else unsetenv("PGTZ");
  EXPECT_EQ(lines, Exported());
}

// A value far longer than any fetch width is written whole and loads again.
TEST_P(RoundTrip, ATenMegabyteValueIsWrittenWhole) {
  Use(own);
  std::string big(10 * 1024 * 1024, ' ');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  const std::vector<std::string> file = {
      "#|#TABLE=rt_big#|#SHORTNAME=#|#DESCR=",
      "#|#COLUMN=k#|#SHORTNAME=#|#DESCR=#|#DATATYPE=INTEGER#|#SCALE=0#|#PRIMKEY=0",
      "#|#COLUMN=v#|#SHORTNAME=#|#DESCR=#|#DATATYPE=VARYING(20000000)#|#SCALE=0#|#PRIMKEY=0", "*|*1*|*" + big};
  Load("F0", file);
  const auto first = Export("F1");
  ASSERT_EQ(first.size(), 4u);
  EXPECT_TRUE(first[3] == file[3]) << "the value came back with " << first[3].size() - 7 << " characters";
  ExecOk("DROP TABLE rt_big");
  Load("F1", first);
  const auto again = Export("F2");
  ASSERT_EQ(again.size(), 4u);
  EXPECT_TRUE(again[3] == file[3]);
}

// A value the file cannot carry refuses the export with a message that
// names it, and the file stays as it was.
TEST_P(RoundTrip, AValueTheFileCannotCarryRefusesTheExport) {
  Use(own);
  for (const char* value : {"a*|*b", "ends in *|"}) {
    ExecOk("CREATE TABLE rt_sep (v VARCHAR(20), w VARCHAR(5))");
    ExecOk(std::string("INSERT INTO rt_sep VALUES ('") + value + "', 'x')");
    TextArray tables;
    ASSERT_EQ(ODBC_listTables(tables), 0);
    gVsStructFilePath = (tmp / "SEP").string();
    ASSERT_EQ(ODBC_createTableStructureFile(tables, ""), 0);
    std::vector<std::string> before, after;
    ASSERT_TRUE(ReadStructFileLines(gVsStructFilePath + ".IMP", before));
    boxes.clear();
    EXPECT_EQ(ODBC_loadTableStructureFile("DATA_TO_FILE"), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "The value of column 'v' in table 'rt_sep' holds the separator *|* or ends in *|, so a "
                               "TableStructure File cannot carry it.");
    ASSERT_TRUE(ReadStructFileLines(gVsStructFilePath + ".IMP", after));
    EXPECT_EQ(after, before);
    ExecOk("DROP TABLE rt_sep");
  }
}

INSTANTIATE_TEST_SUITE_P(Dbms, RoundTrip, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres), testing::DbmsName);
INSTANTIATE_TEST_SUITE_P(Dbms, RoundTripAcross, ::testing::Values(Dbms::kPostgres), testing::DbmsName);

}  // namespace
}  // namespace design
