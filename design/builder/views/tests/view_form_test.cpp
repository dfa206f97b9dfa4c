// The view windows in the running builder on the demo dataset KIVROD, on
// SQLite and PostgreSQL: a view opened from the Dictionary menu's New View
// item, its columns chosen in the View Columns window that the Dictionary
// Manager opens, with the Related Tables and Attributes windows.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/find/finders.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/views/view_columns.h"
#include "design/builder/views/view_form.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"

namespace views::testing {
namespace {

namespace forms = platform::forms;
using forms::vbOK;
using forms::vbYes;
using Rows = std::vector<std::string>;

class ViewFormTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    Reset();
  }
  void TearDown() override {
    Reset();
    appservices::gVsCommandButtonsMtab = "Y";
    MainWindowTest::TearDown();
  }
  static void Reset() {
    vwtma_ms().Reset();
    ResetViewColumns();
    dictionary_manager::ResetDictTviews();
    find::ResetFinders();
  }
  forms::ScriptedUser& NewView(forms::ScriptedUser& user) {
    return user.Check([] { appservices::gVsProject = "ORDERS"; })
        .Menu(frame->M("dictionary_menu"))
        .Menu(frame->M("vwtma_m_item"));
  }
  static ViewForm& Form(int n = 0) { return vwtma_mB(n); }
  static const appservices::FormInstanceState& State(int n = 0) { return vwtma_ms().State(n); }
  static ViewColumnsForm& Columns(int n = 0) { return vwcma_bB(n); }
  static Rows List(forms::Grid& g, int col = 1) {
    Rows r;
    for (int i = 1; i < g.Rows(); ++i) r.push_back(g.TextMatrix(i, col));
    return r;
  }
  static int RowOf(forms::Grid& g, const std::string& table, const std::string& column) {
    for (int i = 1; i < g.Rows(); ++i)
      if (g.TextMatrix(i, 0) == table && g.TextMatrix(i, 1) == column) return i;
    return -1;
  }
  static forms::ScriptedUser& Pick(forms::ScriptedUser& user, bool included, const std::string& table,
                                   const std::string& column) {
    return user.Do("pick " + column, [=] {
      forms::Grid& g = included ? Columns().grd_incl : Columns().grd_avail;
      const int row = RowOf(g, table, column);
      ASSERT_GT(row, 0) << column;
      g.UserClickCell(row, 0);
    });
  }
  bool InCatalog(const std::string& view) {
    return !Query(OnPostgres() ? "SELECT table_name FROM information_schema.views WHERE table_schema = "
                                 "current_schema() AND table_name = '" + view + "'"
                               : "SELECT name FROM sqlite_master WHERE type = 'view' AND name = '" + view + "'")
                .empty();
  }
  Rows ViewColumnsInCatalog(const std::string& view) {
    return Query(OnPostgres() ? "SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                "current_schema() AND table_name = '" + view + "' ORDER BY column_name"
                              : "SELECT name FROM pragma_table_info('" + view + "') ORDER BY name");
  }
  void Scenario();
};

class ViewFormOnServerTest : public ViewFormTest {
 protected:
  void SetUp() override {
    ViewFormTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    UsePostgres();
  }
};

// A view over RESERVATION and CUSTOMER: defined in the view window (a base
// table that does not exist is refused), its columns chosen through the
// related tables and named, saved, changed and deleted.
void ViewFormTest::Scenario() {
  forms::ScriptedUser user;
  StartSteps(user);
  NewView(user)
      .Check([&] {
        ViewForm& f = Form();
        EXPECT_EQ(f.Caption, "Maintain View[ 1]");
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__view_name);
        EXPECT_FALSE(f.Func(1).Enabled());
      })
      .Type("res_cust")
      .Check([&] { EXPECT_EQ(Form().bas__view_name.Text(), "RES_CUST"); })
      .Tab()
      .Check([&] {
        ViewForm& f = Form();
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__comment_text);
        EXPECT_EQ(f.bas__single_table.Value(), forms::vbUnchecked);
        EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Insert mode)");
      })
      .Type("Rentals, customers")
      .Tab()
      .Type("nowhere")
      .Tab()
      .Answer(vbOK, "Table Name NOWHERE.\n\nThe Table does not exist in the database.\n")
      .Check([&] {
        EXPECT_EQ(Form().bas__table_name.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
        EXPECT_EQ(vwtma_ms_GetBufferValue("VALID", kViews, "table_name", 0), "N");
      })
      .Type("reservation")
      .Tab()
      .Check([&] { EXPECT_EQ(Form().SR01_comment_text.Text(), "Reservations"); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT table_name FROM qvd_libdef_views WHERE view_name = 'RES_CUST'"), Rows{"RESERVATION"});
        EXPECT_EQ(Query("SELECT single_table FROM qvd_libdef_views WHERE view_name = 'RES_CUST'"), Rows{"N"});
        EXPECT_TRUE(InCatalog("res_cust"));
        EXPECT_EQ(appservices::gVsCurrView, "RES_CUST");
        auto& dict = dictionary_manager::dict_tviews();
        EXPECT_EQ(dict.Refreshes(), 1);
        EXPECT_TRUE(dict.tree_dictdll.Exists("OLETables#RES_CUST"));
      })
      // The Dictionary Manager's View Columns for the view.
      .Do("view details", [] {
        auto& tree = dictionary_manager::dict_tviews().tree_twdetails;
        tree.Clear();
        tree.Add("View#RES_CUST", "RES_CUST");
        tree.SetSelectedItem(&tree.Item("View#RES_CUST"));
      })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("dictvcols_m"))
      .Check([&] {
        ViewColumnsForm& c = Columns();
        EXPECT_EQ(c.Caption, "View Columns[1] [RES_CUST]");
        EXPECT_EQ(List(c.grd_incl), Rows{"RESERVATION_ID"});
        EXPECT_EQ(List(c.grd_avail).size(), 14u);
        EXPECT_EQ(c.PanelTextIncl.Caption, "1");
        EXPECT_TRUE(c.ComRelTables.Enabled());
      })
      // A key column of the base table stays in the view.
      .Do("pick key", [&] { Columns().grd_incl.UserClickCell(1, 0); })
      .Do("<", [&] { Columns().ComMove2.UserClick(); })
      .Answer(vbOK, "Can not remove column RESERVATION_ID.\nThe column is a key column for the actual base table "
                    "RESERVATION.")
      .Do("related tables", [&] { Columns().ComRelTables.UserClick(); })
      .Check([&] {
        RelatedTablesForm& r = *vwcrt_bB();
        EXPECT_EQ(List(r.grd_avail, 0), (Rows{"COMPANY", "CUSTOMER", "SITE", "VEHICLE", "VEH_TYPE"}));
        EXPECT_FALSE(Columns().Enabled());
      })
      .Do("pick CUSTOMER", [&] { vwcrt_bB()->grd_avail.UserClickCell(2, 0); })
      .Do(">", [&] { vwcrt_bB()->ComMove1.UserClick(); })
      .Check([&] { EXPECT_EQ(List(vwcrt_bB()->grd_incl, 0), Rows{"CUSTOMER"}); })
      .Do("OK", [&] { vwcrt_bB()->com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_TRUE(Columns().Enabled());
        EXPECT_GT(RowOf(Columns().grd_avail, "CUSTOMER", "CU_LAST_NAME"), 0);
      });
  Pick(user, false, "CUSTOMER", "CU_LAST_NAME").Do(">", [&] { Columns().ComMove1.UserClick(); });
  Pick(user, false, "CUSTOMER", "CU_FIRST_NAME").Do(">", [&] { Columns().ComMove1.UserClick(); });
  // Two columns of the same name from two tables: the second is refused
  // and nothing of the save stays.
  Pick(user, false, "CUSTOMER", "CUSTOMER_ID").Do(">", [&] { Columns().ComMove1.UserClick(); });
  Pick(user, false, "RESERVATION", "CUSTOMER_ID").Do(">", [&] { Columns().ComMove1.UserClick(); });
  user.Do("save", [&] { Columns().com_save.UserClick(); })
      .Answer(vbOK, "View Column Name CUSTOMER_ID.\n\nThe name is already used in this View by table CUSTOMER and "
                    "column CUSTOMER_ID.\nUse another Name.")
      .Check([&] {
        EXPECT_EQ(Query("SELECT column_name FROM qvd_libdef_view_cols WHERE view_name = 'RES_CUST'"),
                  Rows{"RESERVATION_ID"});
        EXPECT_TRUE(Columns().com_save.Enabled());
      });
  Pick(user, true, "RESERVATION", "CUSTOMER_ID").Do("<", [&] { Columns().ComMove2.UserClick(); });
  user.Do("save", [&] { Columns().com_save.UserClick(); })
      .Check([&] {
        EXPECT_FALSE(Columns().com_save.Enabled());
        EXPECT_EQ(Query("SELECT cu_last_name FROM res_cust ORDER BY reservation_id"),
                  (Rows{"Lindqvist", "Lindqvist", "Nordmann"}));
        EXPECT_EQ(ViewColumnsInCatalog("res_cust"),
                  (Rows{"cu_first_name", "cu_last_name", "customer_id", "reservation_id"}));
      });
  // The Attributes window names a column within the view.
  Pick(user, true, "CUSTOMER", "CU_LAST_NAME")
      .Do("attributes", [&] { Columns().ComAttr.UserClick(); })
      .Check([&] {
        ViewColAttrForm& a = *vwcat_uB();
        EXPECT_EQ(a.panTableName.Caption, "CUSTOMER");
        EXPECT_EQ(a.txtViewColName.Text(), "CU_LAST_NAME");
      })
      .Do("select", [&] { SelectAll(vwcat_uB()->txtViewColName)(); })
      .Type("cu_first_name")
      .Do("save", [&] { vwcat_uB()->comSave.UserClick(); })
      .Answer(vbOK, "View Column Name CU_FIRST_NAME.\n\nThe name is already used in this View by table CUSTOMER and "
                    "column CU_FIRST_NAME.\nUse another Name.")
      .Do("select", [&] { SelectAll(vwcat_uB()->txtViewColName)(); })
      .Type("last_name")
      .Do("save", [&] { vwcat_uB()->comSave.UserClick(); })
      .Check([&] { EXPECT_EQ(vwcat_uB()->comCancel.Caption, "&Close"); })
      .Do("close", [&] { vwcat_uB()->comCancel.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT view_col_name FROM qvd_libdef_view_cols WHERE column_name = 'CU_LAST_NAME'"),
                  Rows{"LAST_NAME"});
      });
  // A column taken out: the view is rebuilt without it.
  Pick(user, true, "CUSTOMER", "CU_FIRST_NAME").Do("<", [&] { Columns().ComMove2.UserClick(); });
  user.Do("save", [&] { Columns().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(ViewColumnsInCatalog("res_cust"), (Rows{"customer_id", "last_name", "reservation_id"}));
        EXPECT_EQ(Query("SELECT last_name FROM res_cust WHERE reservation_id = 3"), Rows{"Nordmann"});
        EXPECT_EQ(Query("SELECT column_name FROM qvd_libdef_fields WHERE table_name = 'RES_CUST' ORDER BY column_name"),
                  (Rows{"CUSTOMER_ID", "LAST_NAME", "RESERVATION_ID"}));
      })
      .Do("close columns", [&] { Columns().com_close.UserClick(); })
      // The view is deleted from its window: the database view goes.
      .Do("activate the view window", [&] { forms::ActivateForm(Form()); })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_FALSE(InCatalog("res_cust"));
        EXPECT_TRUE(Query("SELECT view_name FROM qvd_libdef_views WHERE view_name = 'RES_CUST'").empty());
        EXPECT_TRUE(Query("SELECT view_name FROM qvd_libdef_view_cols WHERE view_name = 'RES_CUST'").empty());
        EXPECT_EQ(Form().bas__view_name.Text(), "RES_CUST");
        EXPECT_EQ(appservices::gVsCurrView, "");
        EXPECT_FALSE(dictionary_manager::dict_tviews().tree_dictdll.Exists("OLETables#RES_CUST"));
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

TEST_F(ViewFormTest, AViewOverTwoTablesIsDefinedChangedAndDropped) { Scenario(); }
TEST_F(ViewFormOnServerTest, AViewOverTwoTablesIsDefinedChangedAndDropped) {
  ASSERT_TRUE(OnPostgres());
  Scenario();
}

}  // namespace
}  // namespace views::testing
