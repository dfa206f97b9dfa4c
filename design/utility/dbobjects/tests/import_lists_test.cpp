// The conflict rules of a table import against the demo dictionary KIVROD.
#include <gtest/gtest.h>

#include <type_traits>

#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/structure_file.h"
#include "design/utility/dbobjects/import_lists.h"

namespace {

using namespace dbobjects;

class ImportRules : public module_parts::testing::KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    design::gVsAppTitle = "PRAVIK, Utility";
    quote_ = design::gVsIdentQuote;
  }
  void TearDown() override {
    design::gVsIdentQuote = quote_;
    design::gVtImpTables.assign(1, design::CatalogRow{});
    design::gVtImpColumns.assign(1, design::CatalogRow{});
    KivrodDb::TearDown();
  }
  std::string Table(const std::string& name, const std::string& kind) {
    std::string marker = "?";
    EXPECT_EQ(CheckTable(name, kind, marker), 0) << name << " " << kind;
    return marker;
  }
  std::string quote_;
};

// The name tests: a short name is compared in upper case, a long name as
// given; spaces are refused before any look-up.
TEST_P(ImportRules, TableAndColumnNamesAreTestedByKind) {
  ExecOk("UPDATE qvd_libdef_relations SET table_name_long = 'Vehicle Types' WHERE table_name = 'VEH_TYPE'");
  ASSERT_EQ(design::ODBC_commit(), 0);
  struct Case {
    const char* name;
    const char* kind;
    const char* quote;
    const char* marker;
  } cases[] = {
      {"customer", "SHORT", "\"", "4"},          {"CUSTOMER", "SHORT", "", "4"},
      {"customers", "SHORT", "\"", "0"},         {"new table", "SHORT", "\"", "5"},
      {"Vehicle Types", "LONG", "\"", "3"},      {"vehicle types", "LONG", "\"", "0"},
      {"Vehicle Types", "LONG", "", "6"},        {"x'OR'1'='1", "SHORT", "\"", "0"},
      {"x' OR table_name_long <> '", "LONG", "\"", "0"},
  };
  for (const Case& c : cases) {
    design::gVsIdentQuote = c.quote;
    EXPECT_EQ(Table(c.name, c.kind), c.marker) << c.name << " " << c.kind << " quote " << c.quote;
  }
  std::string marker;
  EXPECT_EQ(CheckTable("customer", "OTHER", marker), -1);
  struct ColumnCase {
    const char* name;
    const char* kind;
    const char* quote;
    const char* marker;
  } columns[] = {{"cu_note", "SHORT", "", "0"}, {"cu note", "SHORT", "\"", "5"},
                 {"cu note", "LONG", "", "6"},   {"cu note", "LONG", "\"", "0"}};
  for (const ColumnCase& c : columns) {
    design::gVsIdentQuote = c.quote;
    CheckColumn(c.name, c.kind, marker);
    EXPECT_EQ(marker, c.marker) << c.name << " " << c.kind;
  }
}

// The first check marks every table by the length of its name and every
// column by the length of its own.
TEST_P(ImportRules, FirstCheckMarksTablesAndColumnsByLength) {
  design::gVsIdentQuote = "\"";
  const std::string t20(20, 'a'), t21(21, 'b'), t31(31, 'c'), t32(32, 'd');
  const std::vector<std::string> tables = {"customer", t20, t21, t31, t32, "site list"};
  auto& tl = design::gVtImpTables;
  auto& cl = design::gVtImpColumns;
  tl.assign(1, design::CatalogRow{});
  cl.assign(1, design::CatalogRow{});
  for (const auto& t : tables) {
    design::CatalogRow row{};
    row[1] = t;
    tl.push_back(row);
  }
  const std::vector<std::pair<std::string, std::string>> columns = {
      {"customer", std::string(15, 'k')}, {"customer", std::string(16, 'l')}, {t20, std::string(32, 'm')},
      {t21, "a b"},                       {t31, "id"},                        {t32, "id"},
      {"site list", "id"}};
  for (const auto& [t, c] : columns) {
    design::CatalogRow row{};
    row[1] = t;
    row[2] = c;
    cl.push_back(row);
  }
  ASSERT_EQ(CheckImportConflicts(), 0);
  const std::vector<std::string> table_markers = {"4", "0", "2", "2", "1", "5"};
  for (std::size_t i = 0; i < table_markers.size(); ++i) EXPECT_EQ(tl[i + 1][4], table_markers[i]) << tables[i];
  const std::vector<std::string> column_markers = {"0", "2", "1", "5", "0", "0", "0"};
  for (std::size_t i = 0; i < column_markers.size(); ++i) EXPECT_EQ(cl[i + 1][5], column_markers[i]) << i;
}

// The import's two lists are the ones the loader reads.
TEST(ImportLists, AreTheLoadersCatalogs) {
  static_assert(std::is_same_v<design::ImportTableList, std::vector<design::CatalogRow>>);
  static_assert(std::is_same_v<design::ImportColumnList, std::vector<design::CatalogRow>>);
  EXPECT_EQ(&design::gVtImpTables, &design::gVtImportTableCatalog);
  EXPECT_EQ(&design::gVtImpColumns, &design::gVtImportColumnCatalog);
}

TEST(ImportConflictInfo, TextsOfTheMarkers) {
  EXPECT_EQ(ConflictInfo("4", "TABLE"),
            "The Table Short Name does already exist in the target database.\nYou must enter a different Short Name.");
  EXPECT_EQ(ConflictInfo("2", "COLUMN"), "Column Name more than 15 characters.\nYou must enter a Short Name.");
  EXPECT_EQ(ConflictInfo("3", "COLUMN"), "");
  EXPECT_EQ(ConflictInfo("r4", "TABLE"), "");
  EXPECT_EQ(ConflictInfo("1", "TABLE"), "Table Name more than 31 characters.\nYou must enter a Short and a Long Name.");
}

INSTANTIATE_TEST_SUITE_P(Dbms, ImportRules,
                         ::testing::Values(design::testing::Dbms::kSqlite, design::testing::Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
