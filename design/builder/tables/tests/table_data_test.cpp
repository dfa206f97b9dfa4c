// The table data module on the demo dataset, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/builder/tables/table_form.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/user.h"

namespace tables::testing {
namespace {

using design::testing::Dbms;
using module_parts::testing::KivrodDb;

constexpr const char* kR = "qvd_libdef_relations";

class TableData : public KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    tabma_ms().Reset();
    tabma_ms().PrepareSlot(1, 0, "", 0);
  }
  void TearDown() override {
    tabma_ms().Reset();
    // The save and the delete tell the dictionary manager's window, which
    // goes with the test.
    dictionary_manager::ResetDictTviews();
    KivrodDb::TearDown();
  }
  static void SetD(const std::string& column, const std::string& value) {
    tabma_ms_SetBufferValue("DATA", kR, column, 0, value);
  }
  static std::string D(const std::string& column) { return tabma_ms_GetBufferValue("DATA", kR, column, 0); }
  std::vector<std::string> CatalogTables(const std::string& name) {
    return Column(IsPostgres() ? "SELECT table_name FROM information_schema.tables WHERE table_name = '" + name + "'"
                               : "SELECT name FROM sqlite_master WHERE type = 'table' AND name = '" + name + "'");
  }
  std::vector<std::string> CatalogColumns(const std::string& name) {
    return Column(IsPostgres() ? "SELECT column_name FROM information_schema.columns WHERE table_name = '" + name + "'"
                               : "SELECT name FROM pragma_table_info('" + name + "')");
  }
  void Insert(const std::string& name, const std::string& long_name) {
    for (const char* c : {"comment_text", "version", "cre_sign", "mod_sign"}) SetD(c, "");
    SetD("table_name", name);
    SetD("comment_text", "It's new");
    SetD("table_name_long", long_name);
    SetD("cre_date", "990102");
    SetD("mod_date", "990102");
    SetD("database_name", "DBASE_NAME");
    SetD("table_type", "T");
    SetD("child_table_01", "CUSTOMER");
    SetD("delete_code_01", "C");
    ASSERT_EQ(tabma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
    ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  }
};

TEST_P(TableData, ANewTableGetsItsRowItsPathAndItsPrototypeTable) {
  Insert("ORDER_LINE", "");
  EXPECT_EQ(Column("SELECT comment_text FROM qvd_libdef_relations WHERE table_name = 'ORDER_LINE'"),
            std::vector<std::string>{"It's new"});
  EXPECT_EQ(Column("SELECT description FROM qvd_libdef_relations WHERE table_name = 'ORDER_LINE'"),
            std::vector<std::string>{"It's new"});
  EXPECT_EQ(Column("SELECT target_table FROM qvd_libdef_unity WHERE table_name = 'ORDER_LINE'"),
            std::vector<std::string>{"ORDER_LINE"});
  EXPECT_EQ(CatalogTables("order_line"), std::vector<std::string>{"order_line"});
  // The letters "AD" drop the placeholder column again, except on SQLite,
  // which keeps no table without a column.
  EXPECT_EQ(CatalogColumns("order_line"),
            IsPostgres() ? std::vector<std::string>{} : std::vector<std::string>{"dummy_col"});

  // A long name names the prototype table; an apostrophe or quote in it is
  // part of the name, never of the statement.
  Insert("ODD", "Odd\"Name'1");
  EXPECT_EQ(CatalogTables("Odd\"Name''1"), std::vector<std::string>{"Odd\"Name'1"});

  // The same prototype table again: the save fails and leaves no row.
  tabma_ms().PrepareSlot(1, 0, "", 0);
  SetD("table_name", "ORDER_LINE2");
  SetD("table_name_long", "order_line");
  SetD("table_type", "T");
  EXPECT_EQ(tabma_mc_SaveRecord("INSERT", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  EXPECT_EQ(Column("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'ORDER_LINE2'"),
            std::vector<std::string>{});
  EXPECT_EQ(Column("SELECT table_name FROM qvd_libdef_unity WHERE table_name = 'ORDER_LINE2'"),
            std::vector<std::string>{});
}

TEST_P(TableData, ReadsBrowseTablesOnlyAndShowDatesInTheWorkstationOrder) {
  SetD("table_name", "");
  ASSERT_EQ(tabma_mc_GetRecord("READ_FIRST", 0, ""), 0);
  EXPECT_EQ(D("table_name"), "COMPANY");
  EXPECT_EQ(D("latest_update"), "1997-06-02");
  EXPECT_EQ(D("cre_date"), "970602");
  ASSERT_EQ(tabma_mc_GetRecord("READ_NEXT", 0, ""), 0);
  EXPECT_EQ(D("table_name"), "CUSTOMER");
  ASSERT_EQ(tabma_mc_GetRecord("READ_LAST", 0, ""), 0);
  EXPECT_EQ(D("table_name"), "VEH_TYPE");
  ASSERT_EQ(tabma_mc_GetRecord("READ_NEXT", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "END_OF_FILE    ");
  EXPECT_EQ(D("table_name"), "VEH_TYPE");
  // A view is found by its name but never browsed to.
  ExecOk("INSERT INTO qvd_libdef_relations (table_name, table_type) VALUES ('VZ_VIEW', 'V')");
  ASSERT_EQ(tabma_mc_GetRecord("READ_NEXT", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "END_OF_FILE    ");
  SetD("table_name", "VZ_VIEW");
  ASSERT_EQ(tabma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(D("table_type"), "V");
  SetD("table_name", "NOPE");
  ASSERT_EQ(tabma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  // Last reaches a name that sorts after "z", up to twenty lower-case z.
  ExecOk("INSERT INTO qvd_libdef_relations (table_name, table_type) VALUES ('zz_lower', 'T')");
  ASSERT_EQ(tabma_mc_GetRecord("READ_LAST", 0, ""), 0);
  EXPECT_EQ(D("table_name"), "zz_lower");
}

// The same new table saved by another user first: the insert fails as any
// failed insert does, and leaves the other user's row alone.
TEST_P(TableData, ANewTableThatAnotherUserSavedFirstFailsToInsert) {
  Other().Exec("INSERT INTO qvd_libdef_relations (table_name, comment_text, table_type) VALUES ('DUP_TAB', 'Theirs', 'T')");
  SetD("table_name", "DUP_TAB");
  SetD("comment_text", "Mine");
  SetD("table_name_long", "dup_tab");
  SetD("database_name", "DBASE_NAME");
  SetD("table_type", "T");
  EXPECT_NE(tabma_mc_SaveRecord("INSERT", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  EXPECT_EQ(Column("SELECT comment_text FROM qvd_libdef_relations WHERE table_name = 'DUP_TAB'"),
            std::vector<std::string>{"Theirs"});
  EXPECT_EQ(Column("SELECT table_name FROM qvd_libdef_unity WHERE table_name = 'DUP_TAB'"), std::vector<std::string>{});
  EXPECT_EQ(CatalogTables("dup_tab"), std::vector<std::string>{});
}

TEST_P(TableData, AnUpdateNeverOverwritesAnotherUsersChange) {
  SetD("table_name", "SITE");
  ASSERT_EQ(tabma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  auto& b = tabma_ms().mVtBuffers[0];
  b.save = b.data.substr(b.data.find("\r\n") + 2);
  Other().Exec("UPDATE qvd_libdef_relations SET version = '9.9' WHERE table_name = 'SITE'");
  SetD("comment_text", "Mine");
  ASSERT_EQ(tabma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, "CHANGED_RECORD ");
  EXPECT_EQ(Column("SELECT comment_text FROM qvd_libdef_relations WHERE table_name = 'SITE'"),
            std::vector<std::string>{"Rental Sites"});
  // Read again, the change goes through.
  ASSERT_EQ(tabma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  b.save = b.data.substr(b.data.find("\r\n") + 2);
  SetD("comment_text", "Mine");
  ASSERT_EQ(tabma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Column("SELECT comment_text FROM qvd_libdef_relations WHERE table_name = 'SITE'"),
            std::vector<std::string>{"Mine"});
  EXPECT_EQ(Column("SELECT version FROM qvd_libdef_relations WHERE table_name = 'SITE'"),
            std::vector<std::string>{"9.9"});
}

// The views of the table cannot be read (their table is gone): the view
// service's message is shown, the status word tells the failure and the
// table's update is rolled back.
TEST_P(TableData, AnUpdateTheViewsCannotFollowIsRolledBack) {
  ExecOk("ALTER TABLE qvd_libdef_views RENAME TO views_gone");
  design::ODBC_commit();
  SetD("table_name", "SITE");
  ASSERT_EQ(tabma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  auto& b = tabma_ms().mVtBuffers[0];
  b.save = b.data.substr(b.data.find("\r\n") + 2);
  SetD("comment_text", "Mine");
  platform::forms::ScriptedUser user{platform::forms::kManualClock};
  user.Answer(platform::forms::vbOK, "Unexpected error in UpdateViewTables");
  user.Run([&] { EXPECT_EQ(tabma_mc_SaveRecord("UPDATE", 0), -1); });
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  EXPECT_EQ(Column("SELECT comment_text FROM qvd_libdef_relations WHERE table_name = 'SITE'"),
            std::vector<std::string>{"Rental Sites"});
}

TEST_P(TableData, DeleteChecksWhereTheTableIsUsedFirst) {
  struct Case {
    const char* table;
    std::string line;
  };
  ExecOk("INSERT INTO qvd_libdef_relations (table_name, table_type, child_table_03) VALUES ('CHAINER', 'T', "
         "'CHAINED')");
  ExecOk("INSERT INTO qvd_libdef_relations (table_name, table_type) VALUES ('CHAINED', 'T')");
  ExecOk("INSERT INTO qvd_libdef_relations (table_name, table_type) VALUES ('KEYED', 'T')");
  ExecOk("INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1) VALUES ('CHAINER', 'KEYED', "
         "'K')");
  // The first use in the order of the checks: CUSTOMER is a base table
  // before it is a foreign key's target.
  const Case cases[] = {{"CUSTOMER", "Used as basetable in module CUSTLST."},
                        {"COMPANY", "Used in module CUSTMAS , panel WOLK_PC_DBOX_BP."},
                        {"KEYED", "Used as foreign key in table CHAINER."},
                        {"CHAINED", "Chained table in table CHAINER."},
                        {"CHAINER", ""}};
  for (const Case& c : cases) {
    SetD("table_name", c.table);
    TableUse use;
    ASSERT_EQ(tabma_mc_ChkDel(0, use), 0) << design::gVsOdbcErrorText;
    EXPECT_EQ(use.allowed, c.line.empty() ? "Y" : "N") << c.table;
    EXPECT_EQ(TableUseReason(use), c.line) << c.table;
    // A check that ran to its end leaves the same status word, use or not.
    EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ") << c.table;
  }
}

// The kind of a foreign key's table is read after the use is found; when
// that read fails, its own error is the one told, with the values bound
// and written into the statements alike.
TEST_P(TableData, AFailedReadOfTheKindTellsItsOwnError) {
  ExecOk("INSERT INTO qvd_libdef_relations (table_name, table_type) VALUES ('KEYED', 'T')");
  ExecOk("INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1) VALUES ('KEYER', 'KEYED', "
         "'K')");
  ExecOk("ALTER TABLE qvd_libdef_relations RENAME TO qvd_libdef_relations_away");
  SetD("table_name", "KEYED");
  const bool bind_params = design::gVbBindParams;
  for (const bool bind : {false, true}) {
    SCOPED_TRACE(bind ? "bound" : "written");
    design::gVbBindParams = bind;
    design::gVsOdbcErrorText.clear();
    TableUse use;
    const int rc = tabma_mc_ChkDel(0, use);
    design::gVbBindParams = bind_params;
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(use.allowed, "N");
    EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
    EXPECT_NE(platform::ToLowerAscii(design::gVsOdbcErrorText).find("qvd_libdef_relations"), std::string::npos)
        << design::gVsOdbcErrorText;
  }
  ExecOk("ALTER TABLE qvd_libdef_relations_away RENAME TO qvd_libdef_relations");
}

TEST_P(TableData, DeletingAnUnusedTableRemovesItsRowsAndItsPrototypeTable) {
  Insert("SCRATCH", "");
  ExecOk("INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1) VALUES ('SCRATCH', "
         "'CUSTOMER', 'CUSTOMER_ID')");
  // Through the slot the dictionary manager uses, without a window.
  const int slot = tabma_ms_AddBufferSlot();
  tabma_ms_SetBufferValue("DATA", kR, "table_name", slot, "SCRATCH");
  tabma_ms_SetBufferValue("DATA", kR, "table_name_long", slot, "");
  TableUse use;
  ASSERT_EQ(tabma_mc_ChkDel(slot, use), 0);
  ASSERT_EQ(use.allowed, "Y") << TableUseReason(use);
  ASSERT_EQ(tabma_mc_DeleteRecord(slot), 0) << design::gVsOdbcErrorText;
  for (const char* sql : {"SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'SCRATCH'",
                          "SELECT table_name FROM qvd_libdef_unity WHERE table_name = 'SCRATCH'",
                          "SELECT source_table FROM qvd_libdef_unitykeys WHERE source_table = 'SCRATCH'"})
    EXPECT_EQ(Column(sql), std::vector<std::string>{}) << sql;
  EXPECT_EQ(CatalogTables("scratch"), std::vector<std::string>{});

  // Without a prototype table the rows still go.
  ExecOk("INSERT INTO qvd_libdef_relations (table_name, table_type) VALUES ('GHOST', 'T')");
  tabma_ms_SetBufferValue("DATA", kR, "table_name", slot, "GHOST");
  ASSERT_EQ(tabma_mc_DeleteRecord(slot), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'GHOST'"),
            std::vector<std::string>{});
}

// A delete that fails part-way leaves the dictionary and the prototype
// table as they were, so that it can be tried again.
TEST_P(TableData, AFailedDeleteLeavesEverythingAsItWas) {
  Insert("SCRATCH", "");
  ExecOk("ALTER TABLE qvd_libdef_fields RENAME TO qvd_libdef_fields_away");
  EXPECT_EQ(tabma_mc_DeleteRecord(0), -1);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  ExecOk("ALTER TABLE qvd_libdef_fields_away RENAME TO qvd_libdef_fields");
  EXPECT_EQ(Column("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'SCRATCH'"),
            std::vector<std::string>{"SCRATCH"});
  EXPECT_EQ(Column("SELECT table_name FROM qvd_libdef_unity WHERE table_name = 'SCRATCH'"),
            std::vector<std::string>{"SCRATCH"});
  EXPECT_EQ(CatalogTables("scratch"), std::vector<std::string>{"scratch"});
  // Tried again, it goes through.
  ASSERT_EQ(tabma_mc_DeleteRecord(0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(CatalogTables("scratch"), std::vector<std::string>{});
}

// The row check of a delete option: the table's own name, a table of the
// dictionary (not a view), the foreign key a trigger needs, the other rows.
TEST_P(TableData, TheRowCheckHoldsADeleteOptionToItsRules) {
  ExecOk("INSERT INTO qvd_libdef_relations (table_name, table_type) VALUES ('VZ_VIEW', 'V')");
  struct Case {
    const char *code, *child, *row, *word;
  };
  // COMPANY is the maintained table; its row 02 names SITE already.
  const Case cases[] = {
      {"C", "COMPANY", "01", "CHILD ITSELF"},
      {"C", "NOPE", "01", "NOT FOUND"},
      {"C", "VZ_VIEW", "01", "NOT FOUND"},
      {"C", "customer", "01", "NOT FOUND"},     // names are taken as they are
      {"C", "O'BRIEN", "01", "NOT FOUND"},
      {"T", "CUSTOMER", "01", " "},             // CUSTOMER has a foreign key to COMPANY
      {"T", "VEHICLE", "01", "NO CONNECTION"},  // VEHICLE has none
      {"t", "VEHICLE", "01", " "},              // only "T" asks for the key
      {"", "VEHICLE", "01", " "},
      {"C", "SITE", "01", "ALREADY USED"},
      {"C", "SITE", "02", " "},  // its own row is not compared
      {"C", "SITE", "XX", " "},  // no row: no comparison
  };
  SetD("table_name", "COMPANY");
  SetD("child_table_02", "SITE");
  for (const Case& c : cases) {
    const std::string what = std::string(c.code) + "/" + c.child + "/" + c.row;
    std::string word = "?";
    const int rc = tabma_mc_ChkChildTable(0, word, c.code, c.child, c.row);
    EXPECT_EQ(word, c.word) << what;
    EXPECT_EQ(rc, std::string(c.word) == " " ? 0 : -1) << what;
    EXPECT_EQ(design::gVsIoStatus, std::string(c.word) == " " ? "NOT_FOUND      " : "ODBC_UNEXPERROR") << what;
  }
  // Nothing is left open: another user can change the rows read.
  EXPECT_TRUE(Other().Exec("UPDATE qvd_libdef_relations SET version = '2' WHERE table_name = 'CUSTOMER'"));
}

// READ_RELATED reads nothing: the buffer stays, the transaction ends.
TEST_P(TableData, ARelatedReadLeavesTheBufferAlone) {
  SetD("table_name", "SITE");
  ASSERT_EQ(tabma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  const std::string before = tabma_ms().mVtBuffers[0].data;
  SetD("table_name", "COMPANY");
  ASSERT_EQ(tabma_mc_GetRecord("READ_RELATED", 0, "qvd_libdef_relations"), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("comment_text"), "Rental Sites");
  EXPECT_EQ(D("table_name"), "COMPANY");
  SetD("table_name", "SITE");
  EXPECT_EQ(tabma_ms().mVtBuffers[0].data, before);
}

INSTANTIATE_TEST_SUITE_P(Dbms, TableData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace tables::testing
