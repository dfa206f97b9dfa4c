// The finders' page queries on the demo dataset: pages of 50 rows by key,
// the status words and page numbers of each outcome, the selection as a
// LIKE pattern, and what each finder lists.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/find/finders.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/session_state.h"

namespace find {
namespace {

using design::testing::Dbms;

TextArray Untouched() { return {"", "untouched"}; }

class PageQueries : public module_parts::testing::KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetFinders();
  }
  void TearDown() override {
    ResetFinders();
    KivrodDb::TearDown();
  }
  // Domains ZZ001 .. ZZ<count>.
  void AddDomains(int count) {
    for (int i = 1; i <= count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "ZZ%03d", i);
      ExecOk(std::string("INSERT INTO qvd_libdef_gl_fields (domain_name, description) VALUES ('") + name +
             "', 'Domain " + name + "')");
    }
  }
  int Domains(const std::string& mode, const std::string& selection, TextArray& names, TextArray& texts) {
    return domfi_sd_GetPage(0, mode, 50, selection, names, texts);
  }
  static std::string Status() { return design::gVsIoStatus; }
  static int PageNr(const std::string& prefix) { return Finder(prefix)->state.PageNr; }
};

TEST_P(PageQueries, PagesOfFiftyRowsByKey) {
  AddDomains(120);
  TextArray names, texts;
  ASSERT_EQ(Domains("FPAGE", "ZZ", names, texts), 0);
  EXPECT_EQ(Status(), "SUCCESSFUL_I/O ");
  ASSERT_EQ(names.size(), 51u);
  EXPECT_EQ(names[1], "ZZ001");
  EXPECT_EQ(names[50], "ZZ050");
  EXPECT_EQ(texts[50], "Domain ZZ050");
  EXPECT_EQ(PageNr("domfi"), 1);
  ASSERT_EQ(Domains("NPAGE", "ZZ", names, texts), 0);
  ASSERT_EQ(names.size(), 51u);
  EXPECT_EQ(names[1], "ZZ051");
  EXPECT_EQ(names[50], "ZZ100");
  EXPECT_EQ(PageNr("domfi"), 2);
  EXPECT_EQ(design::gViPageNr, 2);
  EXPECT_EQ(design::gViRowsPerPage, 50);
  ASSERT_EQ(Domains("NPAGE", "ZZ", names, texts), 0);
  ASSERT_EQ(names.size(), 21u);  // a last page of 20 rows, from index 1
  EXPECT_EQ(names[20], "ZZ120");
  // Past the last row while the selection still has rows: an empty page.
  ASSERT_EQ(Domains("NPAGE", "ZZ", names, texts), 0);
  EXPECT_EQ(Status(), "SUCCESSFUL_I/O ");
  EXPECT_EQ(names, TextArray{""});
  EXPECT_EQ(texts, TextArray{""});
  EXPECT_EQ(PageNr("domfi"), 4);
  // Every row gone: the end of the file, arrays and page as they were.
  ExecOk("DELETE FROM qvd_libdef_gl_fields WHERE domain_name LIKE 'ZZ%'");
  names = Untouched();
  ASSERT_EQ(Domains("NPAGE", "ZZ", names, texts), 0);
  EXPECT_EQ(Status(), "END_OF_FILE    ");
  EXPECT_EQ(names, Untouched());
  EXPECT_EQ(PageNr("domfi"), 4);
  // A first page that finds nothing.
  ASSERT_EQ(Domains("FPAGE", "ZZ", names, texts), 0);
  EXPECT_EQ(Status(), "NOT_FOUND      ");
  EXPECT_EQ(names, Untouched());
  EXPECT_EQ(PageNr("domfi"), 4);
  // An unknown page mode: -1, the status as it was.
  EXPECT_EQ(Domains("LPAGE", "ZZ", names, texts), -1);
  EXPECT_EQ(Status(), "NOT_FOUND      ");
}

TEST_P(PageQueries, ExactlyFiftyRowsThenAnEmptyNextPage) {
  AddDomains(50);
  TextArray names, texts;
  ASSERT_EQ(Domains("FPAGE", "ZZ", names, texts), 0);
  EXPECT_EQ(names.size(), 51u);
  ASSERT_EQ(Domains("NPAGE", "ZZ", names, texts), 0);
  EXPECT_EQ(Status(), "SUCCESSFUL_I/O ");
  EXPECT_EQ(names, TextArray{""});
  EXPECT_EQ(PageNr("domfi"), 2);
}

// The selection goes in as typed: % and _ are wildcards, a quote is itself.
TEST_P(PageQueries, TheSelectionIsALikePattern) {
  AddDomains(120);
  ExecOk("INSERT INTO qvd_libdef_gl_fields (domain_name, description) VALUES ('ZZ''Q', 'quoted')");
  struct Case {
    const char* selection;
    std::size_t rows;
    const char* first;
  };
  for (const Case& c : {Case{"ZZ0_5", 10, "ZZ005"}, Case{"ZZ%5", 21, "ZZ005"}, Case{"ZZ'", 1, "ZZ'Q"},
                        Case{"ZZ11", 10, "ZZ110"}, Case{"", 50, nullptr}}) {
    TextArray names, texts;
    ASSERT_EQ(Domains("FPAGE", c.selection, names, texts), 0) << c.selection;
    EXPECT_EQ(names.size(), c.rows + 1) << c.selection;
    if (c.first) EXPECT_EQ(names[1], c.first) << c.selection;
  }
}

TEST_P(PageQueries, EachFinderListsItsOwnRows) {
  ExecOk("INSERT INTO qvd_libdef_relations (table_name, comment_text) VALUES ('TLOC', 'kept')");
  ExecOk("INSERT INTO qvd_libdef_relations (table_name, comment_text) VALUES ('TLOCX', 'hidden')");
  TextArray a, b, c, d;
  ASSERT_EQ(tabfi_sd_GetPage(0, "FPAGE", 50, "TLOC", a, b), 0);
  EXPECT_EQ(a, (TextArray{"", "TLOC"}));

  Finder("colfi")->buffers.data = appservices::BuildRecordBuffer({{"tsel", "table_name"}, {"tsel", "column_name"}});
  colfi_ss_SetBufferValue("DATA", "tsel", "table_name", 0, "CUSTOMER");
  // "_" is any one character: CUSTOMER_ID as well as the CU_ columns.
  ASSERT_EQ(colfi_sd_GetPage(0, "FPAGE", 50, "CU_", a, b), 0);
  ASSERT_GE(a.size(), 3u);
  EXPECT_EQ(a[1], "CUSTOMER_ID");
  EXPECT_EQ(a[2].rfind("CU_", 0), 0u);

  ExecOk("INSERT INTO qvd_screen_general (module_name, build_block, description) VALUES ('VTONLY', 'V_TAB', 'x')");
  ExecOk("INSERT INTO qvd_screen_extsub (module_name, module_to_call, comment_text) VALUES ('CUSTMAS', 'VTONLY', "
         "'not listed')");
  Finder("confi")->buffers.data = appservices::BuildRecordBuffer({{"tsel", "module_name"}, {"tsel", "module_to_call"}});
  confi_ss_SetBufferValue("DATA", "tsel", "module_name", 0, "CUSTMAS");
  ASSERT_EQ(confi_sd_GetPage(0, "FPAGE", 50, "", a, b), 0);
  EXPECT_EQ(a, (TextArray{"", "CUSTLST"}));
  EXPECT_EQ(b, (TextArray{"", "Find a customer"}));

  ASSERT_EQ(prpfi_sd_GetPage(0, "FPAGE", 50, "CUST", a, b), 0);
  EXPECT_EQ(a, (TextArray{"", "CUSTLST", "CUSTMAS"}));

  appservices::gVsCurrModule = "CUSTMAS";
  ASSERT_EQ(cmdfi_sd_GetPage(0, "FPAGE", 50, "", a, b, c, d), 0);
  EXPECT_EQ(a, (TextArray{"", "1"}));
  EXPECT_EQ(b, (TextArray{"", "Find Customer"}));
  EXPECT_EQ(c, (TextArray{"", "CUSTLST"}));

  ASSERT_EQ(dtsfi_sd_GetPage(0, "FPAGE", 50, "CUSTMAS", "CUSTOMER_ID", a, b, c, d), 0);
  EXPECT_EQ(a, (TextArray{"", "WOLK_PC_DBOX_BP"}));
  EXPECT_EQ(b, (TextArray{"", "CUSTOMER"}));
  EXPECT_EQ(c, (TextArray{"", "CUSTOMER_ID"}));

  // The select-table variant fills no panel array.
  a = Untouched();
  ASSERT_EQ(dtrfi_sd_GetPageSelect(0, "FPAGE", 50, "CUSTLST", "", a, b, c, d), 0);
  EXPECT_EQ(Status(), "SUCCESSFUL_I/O ");
  EXPECT_EQ(a, Untouched());
  EXPECT_EQ(b.size(), 2u);

  // The tables whose foreign keys reach the current table.
  appservices::gVsCurrTable = "CUSTOMER";
  ASSERT_EQ(tabfi_sd_GetPageSource(0, "FPAGE", 50, "", a, b), 0);
  EXPECT_GE(a.size(), 2u);
  EXPECT_EQ(Column("SELECT COUNT(*) FROM qvd_libdef_unitykeys WHERE target_table = 'CUSTOMER' AND source_table <> "
                   "'CUSTOMER'")
                .size(),
            1u);
}

// Rows whose order key is the same on both sides of a page boundary are
// neither repeated nor passed over.
TEST_P(PageQueries, RowsWithTheSameKeyAcrossAPageBoundary) {
  for (int i = 1; i <= 60; ++i) {
    char nr[8];
    std::snprintf(nr, sizeof nr, "%02d", i);
    ExecOk(std::string("INSERT INTO qvd_common_select (module_name, select_nr, table_name, column_name) VALUES "
                       "('TIES', '") +
           nr + "', 'CUSTOMER', '" + (i <= 55 ? "CU_FIRST_NAME" : "CU_LAST_NAME") + "')");
  }
  TextArray panel, tables, columns, comments;
  ASSERT_EQ(dtrfi_sd_GetPageSelect(0, "FPAGE", 50, "TIES", "", panel, tables, columns, comments), 0);
  ASSERT_EQ(columns.size(), 51u);
  ASSERT_EQ(dtrfi_sd_GetPageSelect(0, "NPAGE", 50, "TIES", "", panel, tables, columns, comments), 0);
  ASSERT_EQ(columns.size(), 11u);
  int first = 0, last = 0;
  for (std::size_t i = 1; i < columns.size(); ++i) (columns[i] == "CU_FIRST_NAME" ? first : last)++;
  EXPECT_EQ(first, 5);
  EXPECT_EQ(last, 5);
  ASSERT_EQ(dtrfi_sd_GetPageSelect(0, "NPAGE", 50, "TIES", "", panel, tables, columns, comments), 0);
  EXPECT_EQ(columns, TextArray{""});
}

INSTANTIATE_TEST_SUITE_P(Dbms, PageQueries, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace find
