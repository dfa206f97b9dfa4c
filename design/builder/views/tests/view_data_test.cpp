// The view data modules on the demo dataset, on SQLite and PostgreSQL: the
// view row with its database view, the view's columns and the rebuild of
// the view, the where-used check and the delete.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/builder/views/view_columns.h"
#include "design/builder/views/view_form.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/windir.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"
#include "design/dbaccess/views.h"

namespace views::testing {
namespace {

using design::testing::Dbms;
using module_parts::testing::KivrodDb;
using Rows = std::vector<std::string>;

class ViewData : public KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    vwtma_ms().Reset();
    vwtma_ms().PrepareSlot(1, 0, "", 0);
    gVtVwcmaInst.assign(1, {});
  }
  void TearDown() override {
    vwtma_ms().Reset();
    ResetViewColumns();
    dictionary_manager::ResetDictTviews();
    KivrodDb::TearDown();
  }
  static void SetD(const std::string& column, const std::string& value) {
    vwtma_ms_SetBufferValue("DATA", kViews, column, 0, value);
  }
  static std::string D(const std::string& column) { return vwtma_ms_GetBufferValue("DATA", kViews, column, 0); }
  bool InCatalog(const std::string& view) {
    return !Column(IsPostgres() ? "SELECT table_name FROM information_schema.views WHERE table_schema = "
                                  "current_schema() AND table_name = '" + view + "'"
                                : "SELECT name FROM sqlite_master WHERE type = 'view' AND name = '" + view + "'")
                .empty();
  }
  // A new view on RESERVATION with the key columns only ("N") or all ("Y").
  void Insert(const std::string& name, const std::string& single, const std::string& comment = "Rentals") {
    for (const std::string& c : ViewColumns()) SetD(c, "");
    SetD("view_name", name);
    SetD("table_name", "RESERVATION");
    SetD("comment_text", comment);
    SetD("cre_date", "980312");
    SetD("mod_date", "980312");
    SetD("single_table", single);
    ASSERT_EQ(vwtma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
    ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  }
  void IncludeColumn(const std::string& table, const std::string& column, std::string& other_table,
                     std::string& other_column) {
    gVtViewColumn = {"RES_CUST", table, column, column};
    ASSERT_EQ(vwcma_bd_SaveViewCols("INSERT", 0, other_table, other_column), 0) << design::gVsOdbcErrorText;
  }
  void Rebuild(const std::string& view) {
    std::string message, status;
    design::ViewService(view, "U", message, status);
    ASSERT_EQ(status, "Y") << message << design::gVsOdbcErrorText;
    ASSERT_EQ(vwcma_bo_Commit(), 0);
  }
};

// A new view: its row, its key column, its own dictionary rows, the
// database view over the prototype table and the OLE server's node.
TEST_P(ViewData, ANewViewGetsItsRowsAndItsDatabaseView) {
  Insert("RES_KEYS", "N", "It's mine");
  EXPECT_EQ(Column("SELECT description FROM qvd_libdef_views WHERE view_name = 'RES_KEYS'"), Rows{"It's mine"});
  EXPECT_EQ(Column("SELECT cre_date FROM qvd_libdef_views WHERE view_name = 'RES_KEYS'"), Rows{"980312"});
  EXPECT_EQ(Column("SELECT column_name FROM qvd_libdef_view_cols WHERE view_name = 'RES_KEYS'"),
            Rows{"RESERVATION_ID"});
  EXPECT_EQ(Column("SELECT table_type FROM qvd_libdef_relations WHERE table_name = 'RES_KEYS'"), Rows{"V"});
  EXPECT_EQ(Column("SELECT column_name FROM qvd_libdef_fields WHERE table_name = 'RES_KEYS'"),
            Rows{"RESERVATION_ID"});
  EXPECT_TRUE(InCatalog("res_keys"));
  EXPECT_EQ(Column("SELECT reservation_id FROM res_keys ORDER BY reservation_id"), (Rows{"1", "2", "3"}));
  EXPECT_TRUE(dictionary_manager::dict_tviews().tree_dictdll.Exists("OLETables#RES_KEYS"));

  // A name with the identifier quote and an apostrophe stays a name.
  Insert("V\"Q'2", "N");
  EXPECT_TRUE(InCatalog("v\"q''2"));
  EXPECT_EQ(Column("SELECT reservation_id FROM \"v\"\"q'2\" WHERE reservation_id = 2"), Rows{"2"});
  const int slot = vwtma_ms_AddBufferSlot();
  vwtma_ms_SetBufferValue("DATA", kViews, "view_name", slot, "V\"Q'2");
  ASSERT_EQ(vwtma_mc_DeleteRecord(slot), 0) << design::gVsOdbcErrorText;
  EXPECT_FALSE(InCatalog("v\"q''2"));
  EXPECT_TRUE(InCatalog("res_keys"));

  // A single-table view takes every column of its base table.
  Insert("RES_ALL", "Y");
  EXPECT_EQ(Column("SELECT COUNT(*) FROM qvd_libdef_view_cols WHERE view_name = 'RES_ALL'"), Rows{"15"});
  EXPECT_EQ(Column("SELECT re_note FROM res_all WHERE reservation_id = 3"), Rows{"Airport pick-up"});
}

// A view whose database view cannot be created (its name is taken by a
// table of the database): the service's message is shown and nothing of
// the insert remains.
TEST_P(ViewData, ARefusedCreateLeavesNothing) {
  ExecOk("CREATE TABLE ghost_v (g_id INTEGER)");
  design::ODBC_commit();
  platform::forms::ScriptedUser user{platform::forms::kManualClock};
  user.Answer(platform::forms::vbOK, "Unexpected error in CreateView");
  user.Run([&] {
    SetD("view_name", "GHOST_V");
    SetD("table_name", "RESERVATION");
    SetD("single_table", "N");
    EXPECT_EQ(vwtma_mc_SaveRecord("INSERT", 0), 0);
  });
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  EXPECT_TRUE(Column("SELECT view_name FROM qvd_libdef_views WHERE view_name = 'GHOST_V'").empty());
  EXPECT_TRUE(Column("SELECT view_name FROM qvd_libdef_view_cols WHERE view_name = 'GHOST_V'").empty());
  EXPECT_TRUE(Column("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'GHOST_V'").empty());
  EXPECT_TRUE(Column("SELECT table_name FROM qvd_libdef_unity WHERE table_name = 'GHOST_V'").empty());
  EXPECT_FALSE(dictionary_manager::dict_tviews().tree_dictdll.Exists("OLETables#GHOST_V"));
}

// The view's columns: a related table's columns join the view through the
// foreign-key path; a view column name is unique within the view; a column
// taken out leaves the rebuilt view.
TEST_P(ViewData, ColumnsOfARelatedTableJoinTheView) {
  Insert("RES_CUST", "N");
  ViewColumnsInstance& inst = gVtVwcmaInst[0];
  inst.view_name = "RES_CUST";
  ASSERT_EQ(vwcma_bd_ReadViews(0), 0);
  EXPECT_EQ(inst.base_table, "RESERVATION");
  EXPECT_EQ(inst.single_table, "N");
  TextList tables;
  ASSERT_EQ(vwcma_bd_get_page(0, 5000, tables), 0);
  ASSERT_EQ(gVsInclCols.UpperRow(), 1);
  EXPECT_EQ(gVsInclCols.Str(2, 1), "RESERVATION_ID");
  EXPECT_EQ(gVsInclCols.Str(6, 1), "Reservation Id");
  ASSERT_EQ(vwcma_bd_ChkKey(0, "RESERVATION_ID"), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  ASSERT_EQ(vwcma_bd_ChkKey(0, "CUSTOMER_ID"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");

  // The related tables of the base table.
  design::ResultArray related;
  gVtVwcrtInst.base_table = "RESERVATION";
  ASSERT_EQ(vwcrt_bd_GetRelated(0, 5000, related), 0);
  Rows names;
  for (int r = 1; r <= related.UpperRow(); ++r) names.push_back(related.Str(1, r));
  EXPECT_EQ(names, (Rows{"COMPANY", "CUSTOMER", "SITE", "VEHICLE", "VEH_TYPE"}));

  gVsAvailCols.Reset(0, 0);
  ASSERT_EQ(vwcma_bd_get_available(0, 5000, "CUSTOMER"), 0);
  ASSERT_EQ(vwcma_bd_get_available(0, 5000, "COMPANY"), 0);
  EXPECT_EQ(gVsAvailCols.Str(1, 1), "CUSTOMER");
  EXPECT_EQ(gVsAvailCols.Str(2, 1), "COMP_NAME_ID");
  EXPECT_EQ(gVsAvailCols.Str(1, gVsAvailCols.UpperRow()), "COMPANY");

  std::string other_table, other_column;
  IncludeColumn("CUSTOMER", "CU_LAST_NAME", other_table, other_column);
  EXPECT_EQ(other_table, "");
  IncludeColumn("RESERVATION", "CUSTOMER_ID", other_table, other_column);
  EXPECT_EQ(other_table, "");
  // The same view column name from another table is refused, naming the
  // column that bears it; nothing is written.
  IncludeColumn("CUSTOMER", "CUSTOMER_ID", other_table, other_column);
  EXPECT_EQ(other_table, "RESERVATION");
  EXPECT_EQ(other_column, "CUSTOMER_ID");
  ASSERT_EQ(vwcma_bd_ReadViewCols(0, "CUSTOMER", "CUSTOMER_ID"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  // Saved again under its own name, a column's row is updated.
  gVtViewColumn = {"RES_CUST", "CUSTOMER", "CU_LAST_NAME", "CU_LAST_NAME"};
  ASSERT_EQ(vwcma_bd_SaveViewCols("UPDATE", 0, other_table, other_column), 0);
  EXPECT_EQ(other_table, "");
  Rebuild("RES_CUST");
  EXPECT_EQ(Column("SELECT cu_last_name FROM res_cust ORDER BY reservation_id"),
            (Rows{"Lindqvist", "Lindqvist", "Nordmann"}));
  EXPECT_EQ(Column("SELECT column_name FROM qvd_libdef_fields WHERE table_name = 'RES_CUST' ORDER BY start_pos_asc"),
            (Rows{"CU_LAST_NAME", "CUSTOMER_ID", "RESERVATION_ID"}));

  // Taken out again: the column leaves the view; a row that was never
  // stored is no error.
  ASSERT_EQ(vwcma_bd_DeleteViewCols(0, "CUSTOMER", "CU_LAST_NAME"), 0);
  ASSERT_EQ(vwcma_bd_DeleteViewCols(0, "CUSTOMER", "NOPE"), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  Rebuild("RES_CUST");
  EXPECT_LT(Exec("SELECT cu_last_name FROM res_cust"), 0);
  design::ODBC_rollback();
  EXPECT_EQ(Column("SELECT customer_id FROM res_cust WHERE reservation_id = 3"), Rows{"C1002"});

  // The view column name of the Attributes window: unique within the view.
  gVtViewColAttr = {"vwcma_bB", 0, "RES_CUST", "RESERVATION", "CUSTOMER_ID", "RESERVATION_ID"};
  std::string t, c;
  ASSERT_EQ(vwcat_uo_ChkViewColName(t, c, 0), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(t + "." + c, "RESERVATION.RESERVATION_ID");
  gVtViewColAttr.ViewColName = "CUST'NO";
  ASSERT_EQ(vwcat_uo_ChkViewColName(t, c, 0), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  ASSERT_EQ(vwcat_uo_UpdateViewColName(0), 0);
  EXPECT_EQ(Column("SELECT view_col_name FROM qvd_libdef_view_cols WHERE column_name = 'CUSTOMER_ID'"),
            Rows{"CUST'NO"});
  std::string flag;
  ASSERT_EQ(vwcat_uo_ChkResWord("SELECT", flag), 0);
  EXPECT_EQ(flag, "Y");
  ASSERT_EQ(vwcat_uo_ChkResWord("CUST_NO", flag), 0);
  EXPECT_EQ(flag, "N");
}

TEST_P(ViewData, ReadsBrowseInNameOrderWithDatesInTheWorkstationOrder) {
  Insert("V_B", "N");
  Insert("V_A", "N");
  Insert("V_C", "N");
  SetD("view_name", "");
  ASSERT_EQ(vwtma_mc_GetRecord("READ_FIRST", 0, ""), 0);
  EXPECT_EQ(D("view_name"), "V_A");
  EXPECT_EQ(D("single_table"), "N");
  EXPECT_EQ(D("latest_update").size(), 10u);  // the date alone
  EXPECT_EQ(vwtma_ms_GetBufferValue("DATA", kRelations, "comment_text", 0), "Reservations");
  ASSERT_EQ(vwtma_mc_GetRecord("READ_NEXT", 0, ""), 0);
  EXPECT_EQ(D("view_name"), "V_B");
  ASSERT_EQ(vwtma_mc_GetRecord("READ_LAST", 0, ""), 0);
  EXPECT_EQ(D("view_name"), "V_C");
  ASSERT_EQ(vwtma_mc_GetRecord("READ_NEXT", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "END_OF_FILE    ");
  EXPECT_EQ(D("view_name"), "V_C");
  SetD("view_name", "V_A");
  ASSERT_EQ(vwtma_mc_GetRecord("READ_PREV", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "END_OF_FILE    ");
  SetD("view_name", "NOPE");
  ASSERT_EQ(vwtma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");

  // The related reads: a table's name taken by a view name, a base table.
  SetD("view_name", "CUSTOMER");
  ASSERT_EQ(vwtma_mc_GetRecord("READ_RELATED", 0, "qvd_libdef_relations_view"), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  SetD("view_name", "V_A");
  ASSERT_EQ(vwtma_mc_GetRecord("READ_RELATED", 0, "qvd_libdef_relations_view"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");  // a view is no table
  SetD("table_name", "V_A");
  ASSERT_EQ(vwtma_mc_GetRecord("READ_RELATED", 0, "qvd_libdef_relations"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  SetD("table_name", "SITE");
  ASSERT_EQ(vwtma_mc_GetRecord("READ_RELATED", 0, "qvd_libdef_relations"), 0);
  EXPECT_EQ(vwtma_ms_GetBufferValue("DATA", kRelations, "comment_text", 0), "Rental Sites");
}

// The six-digit dates in the workstation's order, and back on a save; an
// update leaves the latest update alone.
TEST_P(ViewData, DatesFollowTheWorkstationsDateOrder) {
  Insert("RES_KEYS", "N");
  const std::string latest = Column("SELECT latest_update FROM qvd_libdef_views WHERE view_name = 'RES_KEYS'").at(0);
  const struct {
    const char* order;
    const char* shown;
  } cases[] = {{"0", "031298"}, {"1", "120398"}, {"2", "980312"}, {"9", "980312"}};
  for (const auto& c : cases) {
    std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=" << c.order << "\r\n";
    SetD("view_name", "RES_KEYS");
    ASSERT_EQ(vwtma_mc_GetRecord("READ_MATCH", 0, ""), 0);
    EXPECT_EQ(D("cre_date"), c.shown) << c.order;
    EXPECT_EQ(D("mod_date"), c.shown) << c.order;
    SetD("single_table", "0");
    for (const std::string& col : ViewColumns()) vwtma_ms_SetBufferValue("SAVE", kViews, col, 0, D(col));
    SetD("single_table", "N");
    ASSERT_EQ(vwtma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
    EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << c.order;
    EXPECT_EQ(Column("SELECT cre_date FROM qvd_libdef_views WHERE view_name = 'RES_KEYS'"), Rows{"980312"}) << c.order;
    EXPECT_EQ(Column("SELECT mod_date FROM qvd_libdef_views WHERE view_name = 'RES_KEYS'"), Rows{"980312"}) << c.order;
  }
  EXPECT_EQ(Column("SELECT latest_update FROM qvd_libdef_views WHERE view_name = 'RES_KEYS'"), Rows{latest});
}

TEST_P(ViewData, AnUpdateNeverOverwritesAnotherUsersChange) {
  Insert("RES_KEYS", "N");
  SetD("view_name", "RES_KEYS");
  ASSERT_EQ(vwtma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  // The window holds the flag as "-1"/"0" and its copy in SAVE.
  SetD("single_table", "0");
  auto& b = vwtma_ms().mVtBuffers[0];
  for (const std::string& c : ViewColumns()) vwtma_ms_SetBufferValue("SAVE", kViews, c, 0, D(c));
  ASSERT_TRUE(Other().Exec("UPDATE qvd_libdef_views SET mod_sign = 'OTH' WHERE view_name = 'RES_KEYS'"));
  SetD("comment_text", "Mine");
  SetD("single_table", "N");
  ASSERT_EQ(vwtma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, "CHANGED_RECORD ");
  EXPECT_EQ(Column("SELECT comment_text FROM qvd_libdef_views WHERE view_name = 'RES_KEYS'"), Rows{"Rentals"});
  EXPECT_EQ(Column("SELECT mod_sign FROM qvd_libdef_views WHERE view_name = 'RES_KEYS'"), Rows{"OTH"});
  // Read again, the change goes through and keeps the other user's.
  ASSERT_EQ(vwtma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  SetD("single_table", "0");
  for (const std::string& c : ViewColumns()) vwtma_ms_SetBufferValue("SAVE", kViews, c, 0, D(c));
  (void)b;
  SetD("comment_text", "Mine");
  SetD("single_table", "N");
  ASSERT_EQ(vwtma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Column("SELECT comment_text FROM qvd_libdef_views WHERE view_name = 'RES_KEYS'"), Rows{"Mine"});
  EXPECT_EQ(Column("SELECT description FROM qvd_libdef_views WHERE view_name = 'RES_KEYS'"), Rows{"Mine"});
  EXPECT_EQ(Column("SELECT mod_sign FROM qvd_libdef_views WHERE view_name = 'RES_KEYS'"), Rows{"OTH"});
}

// Where the view is used, in the order of the checks; an unused view goes
// with its rows and its database view.
TEST_P(ViewData, DeleteChecksWhereTheViewIsUsedFirst) {
  Insert("RES_KEYS", "N");
  struct Case {
    std::string setup, table, module, panel, referrer, kind, undo;
  };
  const Case cases[] = {
      {"INSERT INTO qvd_screen_general (module_name, table_name) VALUES ('VMOD', 'RES_KEYS')", "QVD_SCREEN_GENERAL",
       "VMOD", " ", " ", " ", "DELETE FROM qvd_screen_general WHERE module_name = 'VMOD'"},
      {"INSERT INTO qvd_screen_fldpan (module_name, panel_name, table_name) VALUES ('VMOD', 'P1', 'RES_KEYS')",
       "QVD_SCREEN_FLDPAN", "VMOD", "P1", " ", " ", "DELETE FROM qvd_screen_fldpan WHERE module_name = 'VMOD'"},
      {"UPDATE qvd_libdef_fields SET target_table = 'RES_KEYS' WHERE table_name = 'SITE' AND column_name = "
       "'SITE_ID'",
       "QVD_LIBDEF_FIELDS", " ", " ", "SITE", "T",
       "UPDATE qvd_libdef_fields SET target_table = ' ' WHERE table_name = 'SITE' AND column_name = 'SITE_ID'"},
      {"INSERT INTO qvd_libdef_views (view_name, table_name) VALUES ('ON_VIEW', 'RES_KEYS')", "QVD_LIBDEF_VIEWS", " ",
       " ", "ON_VIEW", " ", "DELETE FROM qvd_libdef_views WHERE view_name = 'ON_VIEW'"},
      {"UPDATE qvd_libdef_relations SET child_table_10 = 'RES_KEYS' WHERE table_name = 'SITE'",
       "QVD_LIBDEF_RELATIONS", " ", " ", "SITE", " ",
       "UPDATE qvd_libdef_relations SET child_table_10 = ' ' WHERE table_name = 'SITE'"},
  };
  tables::TableUse use;
  for (const Case& c : cases) {
    ExecOk(c.setup);
    design::ODBC_commit();
    SetD("view_name", "RES_KEYS");
    ASSERT_EQ(vwtma_mc_ChkDel(0, use), 0) << c.table << design::gVsOdbcErrorText;
    EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
    EXPECT_EQ(use.allowed, "N") << c.table;
    EXPECT_EQ(use.table, c.table);
    EXPECT_EQ(use.module, c.module) << c.table;
    EXPECT_EQ(use.panel, c.panel) << c.table;
    EXPECT_EQ(use.referrer, c.referrer) << c.table;
    EXPECT_EQ(use.kind, c.kind) << c.table;
    design::ODBC_rollback();
    ExecOk(c.undo);
    design::ODBC_commit();
  }
  ASSERT_EQ(vwtma_mc_ChkDel(0, use), 0);
  EXPECT_EQ(use.allowed, "Y");
  EXPECT_EQ(use.table, " ");

  // The where-used check of the dictionary manager's delete: a DATA slot
  // without a window.
  const int slot = vwtma_ms_AddBufferSlot();
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(vwtma_ms_SetBufferValue("DATA", kViews, "view_name", slot, "RES_KEYS"), "Y");
  ASSERT_EQ(vwtma_mc_DeleteRecord(slot), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  for (const char* sql : {"SELECT view_name FROM qvd_libdef_views WHERE view_name = 'RES_KEYS'",
                          "SELECT view_name FROM qvd_libdef_view_cols WHERE view_name = 'RES_KEYS'",
                          "SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'RES_KEYS'",
                          "SELECT table_name FROM qvd_libdef_fields WHERE table_name = 'RES_KEYS'"})
    EXPECT_TRUE(Column(sql).empty()) << sql;
  EXPECT_FALSE(InCatalog("res_keys"));
  EXPECT_FALSE(dictionary_manager::dict_tviews().tree_dictdll.Exists("OLETables#RES_KEYS"));
}

// The View Columns window's calls go to the design database only through
// the middleware "ODBC": under any other word, "OTHER" included, each call
// fails with its own name in the box and the status "UNEXP_ERROR".
TEST_P(ViewData, ViewColumnCallsFailUnderAnotherMiddleware) {
  ViewColumnsForm form(0);
  const struct {
    const char* name;
    std::function<void()> call;
  } calls[] = {
      {"vwcma_bd_ReadViews", [] { vwcma_bo_ReadViews(0); }},
      {"vwcma_bd_get_page", [&] { vwcma_bo_get_page(form, 0); }},
      {"vwcma_bd_get_available", [] { vwcma_bo_get_available(0, "RESERVATION"); }},
      {"vwcma_bd_ChkKey", [] { vwcma_bo_ChkKey(0, "RESERVATION_ID"); }},
      {"vwcma_bd_ReadViewCols", [] { vwcma_bo_ReadViewCols(0, "RESERVATION", "RESERVATION_ID"); }},
      {"vwcma_bd_DeleteViewCols", [] { vwcma_bo_DeleteViewCols(0, "RESERVATION", "RESERVATION_ID"); }},
      {"vwcma_bd_SaveViewCols",
       [] {
         std::string t, c;
         vwcma_bo_SaveViewCols("INSERT", 0, t, c);
       }},
  };
  for (const char* word : {"OTHER", "RPC"}) {
    for (const auto& c : calls) {
      platform::forms::ScriptedUser user{platform::forms::kManualClock};
      user.Answer(platform::forms::vbOK,
                  std::string("Call to ") + c.name + " failed\r\nUNKNOWN MIDDLEWARE: " + word);
      user.Run([&] {
        appservices::gVsMiddleware = word;
        design::gVsIoStatus = "SUCCESSFUL_I/O ";
        c.call();
        appservices::gVsMiddleware = "ODBC";
      });
      EXPECT_EQ(design::gVsIoStatus, "UNEXP_ERROR") << c.name << " " << word;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dbms, ViewData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace views::testing
