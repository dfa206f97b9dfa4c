// The view windows in the running builder on the demo dataset KIVROD, on
// SQLite and PostgreSQL: a view opened from the Dictionary menu's New View
// item, its columns chosen in the View Columns window that the Dictionary
// Manager opens, with the Related Tables and Attributes windows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/tests/laid_out.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/find/finders.h"
#include "design/builder/mainwindow/toolbar_buttons.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/views/view_columns.h"
#include "design/builder/views/view_form.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"
#include "platform/profile/profile.h"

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
  // A new view typed as `typed` on RESERVATION, saved; its node `view`
  // then stands selected in the Dictionary Manager's details.
  forms::ScriptedUser& NewReservationView(forms::ScriptedUser& user, const std::string& typed, const std::string& view,
                                          std::function<void()> before_node = {}) {
    NewView(user).Type(typed).Tab();
    return user.Do("base table", [&] { Form().bas__table_name.SetFocus(); })
        .Type("RESERVATION")
        .Tab()
        .Do("save", [&] { Form().com_save.UserClick(); })
        .Do("the view's node", [view, before_node] {
          if (before_node) before_node();
          auto& tree = dictionary_manager::dict_tviews().tree_twdetails;
          tree.Clear();
          tree.Add("View#" + view, view);
          tree.SetSelectedItem(&tree.Item("View#" + view));
        });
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
  // Attributes on an included row not stored yet, and the answer to the
  // question whether to save first.
  static forms::ScriptedUser& AttributesOfAnUnsavedRow(forms::ScriptedUser& user, const std::string& table,
                                                       const std::string& column, int answer) {
    return Pick(user, true, table, column)
        .Do("attributes", [&] { Columns().ComAttr.UserClick(); })
        .Answer(answer,
                "The selected column does not exist in the database.\n\nDo You want to save Your changes in "
                "'Included Columns' list and proceed with Attributes?");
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
  void RowsWrittenByOtherTools();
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
  forms::ScriptedUser user{forms::kManualClock};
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
        // The dictionary's icon, the guide panel's line, and column widths
        // in widths of "A" as the window's font draws it.
        ASSERT_TRUE(c.Icon);
        EXPECT_EQ(c.Icon->name, "img_min_dict");
        EXPECT_EQ(c.guide_line.container(), &c.com_guide);
        // The two lists side by side, the move buttons between them, all
        // inside the window.
        EXPECT_EQ(c.PanelGrdAvail.Top, c.PanelGrdIncl.Top);
        EXPECT_EQ(c.PanelGrdAvail.Height, c.PanelGrdIncl.Height);
        EXPECT_EQ(c.LabelAvail.Top, c.LabelIncl.Top);
        for (forms::CommandButton* b : {&c.ComMove1, &c.ComMoveAll1, &c.ComMove2, &c.ComMoveAll2}) {
          EXPECT_GE(b->Left, c.PanelGrdAvail.Left + c.PanelGrdAvail.Width) << b->Caption;
          EXPECT_LE(b->Left + b->Width, c.PanelGrdIncl.Left) << b->Caption;
        }
        EXPECT_LE(c.PanelGrdIncl.Left + c.PanelGrdIncl.Width, c.ScaleWidth());
        // Each list narrower than its columns keeps its first ones in view.
        for (forms::Grid* g : {&c.grd_avail, &c.grd_incl}) EXPECT_EQ(g->Col(), 0) << g->name();
        const int a = appservices::LetterWidth(c);
        EXPECT_NE(a, 120);
        for (auto [col, units] : {std::pair{0, 13}, {1, 16}, {5, 25}}) EXPECT_EQ(c.grd_avail.ColWidth(col), units * a);
        // The field-help button is an image in sight, beside Related
        // Tables, not one of the hidden buttons; its press skips the check
        // of the list left.
        EXPECT_EQ(c.com_help.Caption, "");
        ASSERT_TRUE(c.com_help.Picture);
        EXPECT_EQ(c.com_help.Picture->name, "help");
        EXPECT_EQ(c.com_help.container(), nullptr);
        EXPECT_LE(c.com_help.FormLeft() + c.com_help.Width, c.ScaleWidth());
        EXPECT_EQ(c.ControlAt(c.com_help.FormLeft() + c.com_help.Width / 2,
                              c.com_help.FormTop() + c.com_help.Height / 2),
                  &c.com_help);
        for (const forms::Control* b : {&c.com_default, &c.com_escape, &c.com_show_calling_form})
          EXPECT_EQ(b->container(), &c.picture_hide_buttons) << b->name();
        appservices::gVsSkipFieldCheck = "N";
        c.com_help.MouseDown.Invoke(forms::vbLeftButton, 0, 0, 0);
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
        EXPECT_EQ(List(c.grd_incl), Rows{"RESERVATION_ID"});
        EXPECT_EQ(List(c.grd_avail).size(), 14u);
        EXPECT_EQ(c.PanelTextIncl.Caption, "1");
        EXPECT_TRUE(c.ComRelTables.Enabled());
        // The window's Close and Help commands are on the toolbars too.
        for (int row : {0, 1})
          for (const char* word : {"close", "help"})
            EXPECT_EQ(frame->ToolbarImage(std::string("toolbar_img_") + word, row).Picture,
                      frame->Bitmaps().PictureOf(word, "up"))
                << word << " " << row;
      })
      // A click on the field-help image shows the help of the list that
      // has the focus, which keeps it.
      .Do("included list", [&] { Columns().grd_incl.UserClickCell(1, 0); })
      .Do("field help", [&] { Columns().com_help.UserClick(); })
      .AnswerStartingWith(vbOK, "Included columns to be used in a DB view.\r")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Columns().grd_incl); })
      // A key column of the base table stays in the view.
      .Do("pick key", [&] { Columns().grd_incl.UserClickCell(1, 0); })
      .Do("<", [&] { Columns().ComMove2.UserClick(); })
      .Answer(vbOK, "Can not remove column RESERVATION_ID.\nThe column is a key column for the actual base table "
                    "RESERVATION.")
      // Under any middleware word but "ODBC" both reads of the chooser are
      // failed calls.
      .Do("other middleware", [] {
        appservices::gVsMiddleware = "OTHER";
        design::gVsIoStatus = appservices::kIoSuccess;
      })
      .Do("related tables", [&] { Columns().ComRelTables.UserClick(); })
      .AnswerStartingWith(vbOK, "Call to vwcrt_bd_GetRelated failed\r\n")
      .Check([&] {
        EXPECT_EQ(design::gVsIoStatus, "UNEXP_ERROR");
        appservices::gVsMiddleware = "ODBC";
      })
      .Do("cancel", [&] { vwcrt_bB()->com_skip_value.UserClick(); })
      .Do("related tables", [&] { Columns().ComRelTables.UserClick(); })
      .Check([&] {
        RelatedTablesForm& r = *vwcrt_bB();
        EXPECT_EQ(List(r.grd_avail, 0), (Rows{"COMPANY", "CUSTOMER", "SITE", "VEHICLE", "VEH_TYPE"}));
        EXPECT_FALSE(Columns().Enabled());
      })
      .Do("pick CUSTOMER", [&] { vwcrt_bB()->grd_avail.UserClickCell(2, 0); })
      // Help gives the list the focus back and skips its check.
      .Do("help", [&] { vwcrt_bB()->com_helpF1.UserClick(); })
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &vwcrt_bB()->grd_avail);
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
      })
      // The field help shows as a mouse button goes down on its button,
      // and a click shows it once.
      .Do("field help press", [&] { vwcrt_bB()->com_help.MouseDown.Invoke(forms::vbLeftButton, 0, 0, 0); })
      .AnswerStartingWith(vbOK, "")
      .Do("field help click", [&] { vwcrt_bB()->com_help.UserClick(); })
      .AnswerStartingWith(vbOK, "")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &vwcrt_bB()->grd_avail); })
      .Do(">", [&] { vwcrt_bB()->ComMove1.UserClick(); })
      .Check([&] { EXPECT_EQ(List(vwcrt_bB()->grd_incl, 0), Rows{"CUSTOMER"}); })
      .Do("OK", [&] { vwcrt_bB()->com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_TRUE(Columns().Enabled());
        EXPECT_GT(RowOf(Columns().grd_avail, "CUSTOMER", "CU_LAST_NAME"), 0);
      })
      // A read of the related tables that fails still shows the included
      // ones, and OK keeps them.
      .Do("relations unreadable", [&] { Query("ALTER TABLE qvd_libdef_unity RENAME TO qvd_libdef_unity_gone"); })
      .Do("related tables", [&] { Columns().ComRelTables.UserClick(); })
      .AnswerStartingWith(vbOK, "Call to vwcrt_bd_GetRelated failed\r\n")
      .Check([&] {
        EXPECT_EQ(List(vwcrt_bB()->grd_incl, 0), Rows{"CUSTOMER"});
        EXPECT_EQ(List(vwcrt_bB()->grd_avail, 0), Rows{""});
      })
      .Do("OK", [&] { vwcrt_bB()->com_return_value.UserClick(); })
      .Do("relations back", [&] { Query("ALTER TABLE qvd_libdef_unity_gone RENAME TO qvd_libdef_unity"); })
      .Check([&] { EXPECT_GT(RowOf(Columns().grd_avail, "CUSTOMER", "CU_LAST_NAME"), 0); })
      // With tables included, the read of their rows fails as well.
      .Do("other middleware again", [] {
        appservices::gVsMiddleware = "OTHER";
        design::gVsIoStatus = appservices::kIoSuccess;
      })
      .Do("related tables", [&] { Columns().ComRelTables.UserClick(); })
      .AnswerStartingWith(vbOK, "Call to vwcrt_bd_GetRelated failed\r\n")
      .AnswerStartingWith(vbOK, "Call to vwcrt_bd_SetInclTab failed\r\n")
      .Check([&] { appservices::gVsMiddleware = "ODBC"; })
      .Do("cancel", [&] { vwcrt_bB()->com_skip_value.UserClick(); })
      .Check([&] { EXPECT_GT(RowOf(Columns().grd_avail, "CUSTOMER", "CU_LAST_NAME"), 0); });
  // The progress text turns white before a row once the indicator shows
  // more than 44 percent: a save of three rows refused at its third, with
  // 33 percent shown before it, leaves the text black.
  Pick(user, false, "CUSTOMER", "CUSTOMER_ID").Do(">", [&] { Columns().ComMove1.UserClick(); });
  Pick(user, false, "RESERVATION", "CUSTOMER_ID").Do(">", [&] { Columns().ComMove1.UserClick(); });
  user.Do("save three", [&] { Columns().com_save.UserClick(); })
      .Answer(vbOK, "View Column Name CUSTOMER_ID.\n\nThe name is already used in this View by table CUSTOMER and "
                    "column CUSTOMER_ID.\nUse another Name.")
      .Check([&] {
        EXPECT_EQ(frame->percent_ind.ForeColor, 0x000000);
        EXPECT_FALSE(frame->percent_ind.Visible());
      });
  Pick(user, true, "RESERVATION", "CUSTOMER_ID").Do("<", [&] { Columns().ComMove2.UserClick(); });
  Pick(user, true, "CUSTOMER", "CUSTOMER_ID").Do("<", [&] { Columns().ComMove2.UserClick(); });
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
        // The save's hourglass stays up through its reads and writes until
        // the refusal has been read.
        const auto& boxes = forms::GetJournal().boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().mouse_pointer, forms::vbHourglass);
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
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
      .Check([&] {
        // The hourglass stays up until the refusal has been read.
        const auto& boxes = forms::GetJournal().boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().mouse_pointer, forms::vbHourglass);
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
        EXPECT_EQ(forms::ActiveControl(), &vwcat_uB()->txtViewColName);
      })
      // A reserved word is only warned about when the box is left.
      .Do("select", [&] { SelectAll(vwcat_uB()->txtViewColName)(); })
      .Type("select")
      .Tab()
      .Answer(vbOK, "Avoid Reserved Word as Name.")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &vwcat_uB()->comCancel); })
      .Do("back to the name", [&] { vwcat_uB()->txtViewColName.SetFocus(); })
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


// The checks of the view window: the view name on leaving, the base table
// on saving, the look-up of the base table; browsing; a stored view's base
// table and flag fixed; another user's change never overwritten; a used
// view not deleted.
TEST_F(ViewFormTest, TheViewWindowChecksItsFieldsAndKeepsAnotherUsersChange) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("a stored view used by a module", [&] {
    Query("INSERT INTO qvd_libdef_views (view_name, table_name, comment_text, description, cre_date, cre_sign, "
          "mod_date, mod_sign, single_table, latest_update) VALUES ('V_OLD', 'CUSTOMER', 'Old one', 'Old one', "
          "'980312', 'ADM', '980312', 'ADM', 'Y', '1998-03-12 10:00:00')");
    Query("INSERT INTO qvd_screen_general (module_name, table_name) VALUES ('VMOD', 'V_OLD')");
  });
  NewView(user);
  const std::pair<const char*, const char*> refused[] = {
      {"1abc", "The first character in View Name must be a letter."},
      {"customer", "View Name CUSTOMER.\n\nThe name is already used as a Table Name.\nUse another Name."},
      {"  ", "View Name is Mandatory."}};
  for (auto [name, message] : refused) {
    const std::string m = message;
    user.Type(name).Tab().Answer(vbOK, m).Check([&, m] {
      EXPECT_EQ(State().FormMode, "SHOW") << m;
      EXPECT_EQ(Form().bas__view_name.Text(), "") << m;
      EXPECT_EQ(forms::ActiveControl(), &Form().bas__view_name) << m;
      EXPECT_EQ(vwtma_ms_GetBufferValue("VALID", kViews, "view_name", 0), "N") << m;
    });
  }
  auto find_table = [] { return find::Finder("tabfi")->window.get(); };
  user.Check([] { platform::profile::WritePrivateProfileString("intl", "iDate", "2", "WIN.INI"); })
      .Type("_v1")
      .Tab()
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__comment_text);
        EXPECT_TRUE(Form().Func(1).Enabled());
      })
      // A date that is empty or no date in the year-month-day order is
      // refused; the text it had is put back and the focus stays.
      .Do("to the creation date", [&] { Form().bas__cre_date.SetFocus(); });
  for (const char* typed : {"", "991301"}) {
    const std::string t = typed;
    auto kept = std::make_shared<std::string>();
    user.Check([&, kept] { *kept = Form().bas__cre_date.Text(); })
        .Do("empty", [&] { Form().bas__cre_date.SetText(""); })
        .Type(t)
        .Tab()
        .Answer(vbOK, "Invalid date")
        .Check([&, kept, t] {
          EXPECT_EQ(kept->size(), 6u) << t;
          EXPECT_EQ(Form().bas__cre_date.Text(), *kept) << t;
          EXPECT_EQ(vwtma_ms_GetBufferValue("VALID", kViews, "cre_date", 0), "N") << t;
          EXPECT_EQ(forms::ActiveControl(), &Form().bas__cre_date) << t;
        });
  }
  user.Tab()
      .Check([&] { EXPECT_EQ(vwtma_ms_GetBufferValue("VALID", kViews, "cre_date", 0), "Y"); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Base Table is Mandatory.")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name); })
      .Do("...", [&] { Form().Func(1).UserClick(); })
      .Check([&] { EXPECT_EQ(find_table()->Caption, "Find Table"); })
      .Do("OK", [&] { find_table()->com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__table_name.Text(), "COMPANY");
        EXPECT_EQ(Form().SR01_comment_text.Text(), "Companies");
      })
      .Do("single table", [&] { Form().bas__single_table.UserClick(); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT single_table FROM qvd_libdef_views WHERE view_name = '_V1'"), Rows{"Y"});
        EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_libdef_view_cols WHERE view_name = '_V1'"),
                  Query("SELECT COUNT(*) FROM qvd_libdef_fields WHERE table_name = 'COMPANY'"));
        EXPECT_TRUE(InCatalog("_v1"));
      })
      // Browsing in name order.
      .Do("first", [&] { Form().com_first.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__view_name.Text(), "V_OLD");
        EXPECT_EQ(Form().bas__single_table.Value(), forms::vbChecked);
        EXPECT_EQ(Form().SR01_comment_text.Text(), "Customers");
      })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Check([&] { EXPECT_EQ(Form().bas__view_name.Text(), "_V1"); })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Answer(vbOK, "No more records.")
      .Check([&] { EXPECT_EQ(Form().bas__view_name.Text(), "_V1"); })
      .Do("select", [&] { SelectAll(Form().bas__view_name)(); })
      .Type("V_OLD")
      .Tab()
      .Check([&] {
        ViewForm& f = Form();
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(appservices::gVsCurrView, "V_OLD");
        EXPECT_FALSE(f.bas__table_name.Enabled());
        EXPECT_FALSE(f.bas__single_table.Enabled());
        EXPECT_FALSE(f.Func(1).Enabled());
      })
      .Do("another user", [&] { Query("UPDATE qvd_libdef_views SET mod_sign = 'OTH' WHERE view_name = 'V_OLD'"); })
      .Do("select", [&] { SelectAll(Form().bas__comment_text)(); })
      .Type("Mine")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user")
      .Do("save again", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Query("SELECT comment_text FROM qvd_libdef_views WHERE view_name = 'V_OLD'"), Rows{"Old one"});
        EXPECT_EQ(Query("SELECT mod_sign FROM qvd_libdef_views WHERE view_name = 'V_OLD'"), Rows{"OTH"});
      })
      .Do("to the key", [&] { Form().bas__view_name.SetFocus(); })
      .Answer(vbYes, "Do you want to leave Attributes without saving current record?")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_TRUE(Form().bas__table_name.Enabled());
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Answer(vbOK, "Deletion of view V_OLD is not allowed.\n\nUsed as basetable in module VMOD.")
      .Check([&] {
        EXPECT_EQ(Query("SELECT view_name FROM qvd_libdef_views WHERE view_name = 'V_OLD'"), Rows{"V_OLD"});
      })
      // Read again, the change is saved; the dictionary manager is not
      // refreshed after an update.
      .Tab()
      .Do("select", [&] { SelectAll(Form().bas__comment_text)(); })
      .Type("Mine")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT comment_text FROM qvd_libdef_views WHERE view_name = 'V_OLD'"), Rows{"Mine"});
        EXPECT_EQ(Query("SELECT mod_sign FROM qvd_libdef_views WHERE view_name = 'V_OLD'"), Rows{"OTH"});
        EXPECT_EQ(dictionary_manager::dict_tviews().Refreshes(), 1);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// Windows take the lowest free instance; the dictionary manager's
// properties open the current view in the attribute area.
// The look-up button pressed from the keyboard, reached from the
// description, re-reads the chosen base table as a mouse click does.
TEST_F(ViewFormTest, TheLookUpButtonPressedByKeyShowsTheChosenTable) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto find_table = [] { return find::Finder("tabfi")->window.get(); };
  NewView(user)
      .Type("_v8")
      .Tab()
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__comment_text);
        EXPECT_EQ(State().LookupTable, "");
      })
      .Do("tab to ...", [&] { Form().Func(1).SetFocus(); })
      .Do("space on ...", [&] { Form().Func(1).UserKeyPress(forms::vbKeySpace); })
      .Do("OK", [&] { find_table()->com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().LookupTable, "qvd_libdef_relations");
        EXPECT_EQ(Form().bas__table_name.Text(), "COMPANY");
        EXPECT_EQ(Form().SR01_comment_text.Text(), "Companies");
      })
      .Escape()
      .Answer(vbYes, "Form: Maintain View[ 1].\n\nClose without saving your changes?");
  Start(user);
}

// A save call that comes back with the status of an unexpected error says
// so without a full stop after "error"; nothing is stored.
TEST_F(ViewFormTest, AnUnexpectedErrorOfTheSaveIsNamed) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto find_table = [] { return find::Finder("tabfi")->window.get(); };
  NewView(user)
      .Type("_v9")
      .Tab()
      .Check([&] { EXPECT_EQ(State().FormMode, "INSERT"); })
      .Do("...", [&] { Form().Func(1).UserClick(); })
      .Do("OK", [&] { find_table()->com_return_value.UserClick(); })
      .Do("single table", [&] { Form().bas__single_table.UserClick(); })
      .Do("status left over", [] {
        appservices::gVsMiddleware = "OTHER";
        design::gVsIoStatus = "UNEXP_ERROR";
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Unexpected error: UNEXP_ERROR")
      .AnswerStartingWith(vbOK, "Update operation failed.")
      .Check([&] {
        appservices::gVsMiddleware = "ODBC";
        EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_libdef_views WHERE view_name = '_V9'"), Rows{"0"});
      });
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

// A read shown in the fields goes back into DATA as the fields show it:
// the base table in upper case, the flag as the check box shows it.
TEST_F(ViewFormTest, AReadShownInTheFieldsIsTakenBackIntoData) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  const std::string long_comment(300, 'c');
  user.Do("a stored view in lower case with no flag", [&] {
    Query("INSERT INTO qvd_libdef_views (view_name, table_name, comment_text) VALUES ('V_LOW', 'customer', '" +
          long_comment + "')");
  });
  NewView(user)
      .Type("v_low")
      .Tab()
      .Check([&] {
        EXPECT_EQ(State().Mode, "UPDATE");
        EXPECT_EQ(Form().bas__table_name.Text(), "CUSTOMER");
        EXPECT_EQ(Form().bas__single_table.Value(), forms::vbUnchecked);
        EXPECT_EQ(vwtma_ms_GetBufferValue("DATA", kViews, "table_name", 0), "CUSTOMER");
        EXPECT_EQ(vwtma_ms_GetBufferValue("DATA", kViews, "single_table", 0), "0");
        // A text longer than its field takes when typed comes back whole.
        EXPECT_EQ(vwtma_ms_GetBufferValue("DATA", kViews, "comment_text", 0), long_comment);
        EXPECT_EQ(Form().bas__comment_text.Text(), long_comment);
        // Keys without a field are not touched.
        EXPECT_EQ(vwtma_ms_GetBufferValue("DATA", kViews, "description", 0), "");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// Stored views that this program would not have written (a base table in
// lower case, no flag) are saved after an edit like any other: the re-read
// is compared as the fields would show it, and a real change by another
// user in between is still refused.
void ViewFormTest::RowsWrittenByOtherTools() {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("stored views of other tools", [&] {
    Query("INSERT INTO qvd_libdef_views (view_name, table_name, comment_text) VALUES ('V_LOW', 'customer', 'x')");
    Query("INSERT INTO qvd_libdef_views (view_name, table_name, comment_text) VALUES ('V_UP', 'CUSTOMER', 'x')");
  });
  NewView(user);
  struct Case {
    const char* view;
    const char* other_user;  // the change of another user after the read, or none
  };
  const Case cases[] = {{"V_LOW", nullptr},
                        {"V_UP", nullptr},
                        {"V_LOW", "UPDATE qvd_libdef_views SET single_table = 'Y' WHERE view_name = 'V_LOW'"},
                        {"V_UP", "UPDATE qvd_libdef_views SET table_name = 'company' WHERE view_name = 'V_UP'"}};
  int round = 0;
  for (const Case& c : cases) {
    const std::string view = c.view, typed = "Edited " + std::to_string(++round);
    const std::string other = c.other_user ? c.other_user : "";
    auto before = std::make_shared<Rows>();
    user.Do("to the key", [&] { Form().bas__view_name.SetFocus(); })
        .Do("select", [&] { SelectAll(Form().bas__view_name)(); })
        .Type(view)
        .Tab()
        .Check([&, view] {
          EXPECT_EQ(State().Mode, "UPDATE") << view;
          EXPECT_EQ(Form().bas__table_name.Text(), "CUSTOMER") << view;
        })
        .Do("another user", [&, other, view, before] {
          if (!other.empty()) Query(other);
          *before = Query("SELECT comment_text FROM qvd_libdef_views WHERE view_name = '" + view + "'");
        })
        .Do("select", [&] { SelectAll(Form().bas__comment_text)(); })
        .Type(typed)
        .Do("save", [&] { Form().com_save.UserClick(); });
    if (!other.empty()) {
      user.Answer(vbOK, "This record has been updated by another user")
          .Check([&, view, before] {
            EXPECT_EQ(State().Mode, "UPDATE") << view;
            EXPECT_EQ(Query("SELECT comment_text FROM qvd_libdef_views WHERE view_name = '" + view + "'"), *before)
                << view;
          })
          .Do("to the key", [&] { Form().bas__view_name.SetFocus(); })
          .Answer(vbYes, "Do you want to leave Attributes without saving current record?");
      continue;
    }
    user.Check([&, view, typed] {
      EXPECT_EQ(State().Mode, "SHOW") << view;
      EXPECT_EQ(Query("SELECT comment_text FROM qvd_libdef_views WHERE view_name = '" + view + "'"), Rows{typed})
          << view;
      EXPECT_EQ(Query("SELECT single_table FROM qvd_libdef_views WHERE view_name = '" + view + "'"), Rows{"N"})
          << view;
    });
  }
  user.Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

TEST_F(ViewFormTest, StoredViewsOfOtherToolsAreSavedAndAnotherUsersChangeRefused) { RowsWrittenByOtherTools(); }
TEST_F(ViewFormOnServerTest, StoredViewsOfOtherToolsAreSavedAndAnotherUsersChangeRefused) {
  ASSERT_TRUE(OnPostgres());
  RowsWrittenByOtherTools();
}

// The state of a window under the view window's names for its fields: each
// name is its own state's field, in a copy and in a grown array too.
TEST(ViewStateNamesTest, EachNameIsItsOwnStatesField) {
  appservices::FormInstanceState a;
  auto same = [](appservices::FormInstanceState& s) {
    EXPECT_EQ(&s.CallerIndx, &s.CallerIndex);
    EXPECT_EQ(&s.Mode, &s.FormMode);
    EXPECT_EQ(&s.Area, &s.FocusArea);
    std::string* modes[] = {&s.FuncMode1, &s.FuncMode2, &s.FuncMode3, &s.FuncMode4,
                            &s.FuncMode5, &s.FuncMode6, &s.FuncMode7, &s.FuncMode8};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(modes[i], &s.FuncMode[i + 1]) << i + 1;
  };
  same(a);
  a.Mode = "UPDATE";
  a.Area = "FLD";
  a.CallerIndx = 3;
  a.FuncMode1 = "INSERT";
  appservices::FormInstanceState b = a;
  same(b);
  EXPECT_EQ(b.FormMode, "UPDATE");
  EXPECT_EQ(b.FocusArea, "FLD");
  EXPECT_EQ(b.CallerIndex, 3);
  EXPECT_EQ(b.FuncMode[1], "INSERT");
  b.Mode = "SHOW";
  EXPECT_EQ(a.FormMode, "UPDATE");
  a = appservices::FormInstanceState{};
  same(a);
  EXPECT_EQ(a.Mode, "SHOW");
  EXPECT_EQ(a.Area, "KEY");
  std::vector<appservices::FormInstanceState> slots(1);
  slots[0].Mode = "INSERT";
  slots.resize(40);
  for (auto& s : slots) same(s);
  EXPECT_EQ(slots[0].FormMode, "INSERT");
}

TEST_F(ViewFormTest, WindowsTakeTheLowestFreeInstanceAndTheManagersViewOpensAtOnce) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto captions = [] {
    Rows out;
    for (auto* f : vwtma_ms().OpenWindows()) out.push_back(f->Caption);
    return out;
  };
  auto close_active = [&]() -> forms::ScriptedUser& {
    return user.Menu(frame->M("file_menu")).Menu(frame->M("file_com_close"));
  };
  NewView(user);
  NewView(user).Check([&] {
    EXPECT_EQ(captions(), (Rows{"Maintain View[ 1]", "Maintain View[ 2]"}));
    EXPECT_GT(Form(1).Top, Form(0).Top);
  });
  close_active();
  NewView(user).Check([&] {
    EXPECT_EQ(captions(), (Rows{"Maintain View[ 1]", "Maintain View[ 2]"}));
    EXPECT_EQ(vwtma_ms().mVoForms.size(), 2u);
  });
  close_active();
  close_active();
  user
      .Do("a stored view", [&] {
        Query("INSERT INTO qvd_libdef_views (view_name, table_name, comment_text, single_table) VALUES ('V_OLD', "
              "'CUSTOMER', 'Old one', 'N')");
        appservices::gVsCurrView = "V_OLD";
        vwtma_ms_OpenForm("NAVIGATOR", 0, "WOLK_TOP_MENU", &dictionary_manager::dict_tviews());
      })
      .Check([&] {
        ViewForm& f = Form();
        EXPECT_EQ(captions(), Rows{"Maintain View[ 1]"});
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(f.bas__comment_text.Text(), "Old one");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__comment_text);
        EXPECT_FALSE(f.bas__table_name.Enabled());
        EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Update mode)");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The window as it loads, with and without the row of command buttons: its
// client area and place, each control where the window's design puts it
// (in twips, in its container), its icon, and a window opened from another
// window 30 right of and 600 below it.
TEST_F(ViewFormTest, TheWindowIsLaidOutAsDesigned) {
  const std::vector<appservices::testing::LaidOut> boxes = {
      {"key_frame", "", 30, 0, 6645, 690},
      {"com_guide", "key_frame", 5715, 180, 825, 375},
      {"pan_browse", "", 4050, 150, 1545, 465},
      {"com_first", "pan_browse", 45, 45, 375, 375},
      {"com_last", "pan_browse", 1125, 45, 375, 375},
      {"attr_frame", "", 30, 690, 6645, 2565},
      // Each field in a 3-D panel of its own, the field inset in it.
      {"Pan_bas__view_name", "key_frame", 1470, 240, 2340, 300},
      {"bas__view_name", "Pan_bas__view_name", 45, 45, 2250, 210},
      {"Pan_bas__comment_text", "attr_frame", 1470, 285, 4095, 300},
      {"bas__comment_text", "Pan_bas__comment_text", 45, 45, 4005, 210},
      {"Pan_bas__table_name", "attr_frame", 1470, 660, 3195, 300},
      {"Pan_SR01_comment_text", "attr_frame", 1470, 990, 4095, 300},
      {"Pan_bas__cre_date", "attr_frame", 1470, 1350, 885, 300},
      {"Pan_bas__cre_sign", "attr_frame", 3570, 1350, 570, 300},
      {"Pan_bas__mod_date", "attr_frame", 1470, 1710, 885, 300},
      {"Pan_bas__mod_sign", "attr_frame", 3570, 1725, 570, 300},
      {"bas__mod_sign", "Pan_bas__mod_sign", 45, 45, 480, 210},
      {"com_func_1", "attr_frame", 4770, 655, 315, 315},
      {"bas__single_table", "attr_frame", 1470, 2100, 1845, 270},
      // The labels of the two rows of dates stand level with each other.
      {"t_comment_text", "attr_frame", 150, 345, 1200, 240},
      {"t_table_name", "attr_frame", 150, 720, 1200, 240},
      {"t_cre_date", "attr_frame", 150, 1410, 1200, 240},
      {"t_cre_sign", "attr_frame", 2640, 1410, 870, 240},
      {"t_mod_date", "attr_frame", 150, 1770, 1200, 240},
      {"t_mod_sign", "attr_frame", 2640, 1770, 870, 240},
      {"pan_comm_2", "", 0, 3330, 6705, 465},
      {"com_close", "pan_comm_2", 90, 45, 1140, 375},
      {"com_save", "pan_comm_2", 1305, 45, 1140, 375},
      {"com_delete", "pan_comm_2", 2520, 45, 1140, 375},
      {"com_helpF1", "pan_comm_2", 3735, 45, 1140, 375},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const char* row : {"Y", "N"}) {
    const forms::Twips height = std::string(row) == "Y" ? 3870 : 3330;
    user.Do(std::string("row ") + row, [row] { appservices::gVsCommandButtonsMtab = row; });
    NewView(user)
        .Check([&, row, height] {
          ViewForm& f = Form();
          EXPECT_EQ(std::tuple(f.Left, f.Top, f.ScaleWidth(), f.ScaleHeight()), std::tuple(30, 600, 6765, height))
              << row;
          appservices::testing::ExpectLaidOut(f, boxes);
          EXPECT_EQ(f.Find("pan_comm_1") ? f.Find("pan_comm_1")->Top : 0, 4170);
          EXPECT_EQ(f.Find("com_ext_1")->container(), f.Find("pan_comm_1"));
          EXPECT_EQ(f.Func(2).container(), f.Find("pan_comm_1"));
          EXPECT_GE(f.picture_hide_buttons.Left, f.ScaleWidth());
          ASSERT_TRUE(f.Icon);
          EXPECT_EQ(f.Icon->name, "img_min_dict");
        })
        .Do("called", [&] { vwtma_ms_OpenForm("colma_mB", 0, "Maintain Column[ 1]", &Form(0)); })
        .Check([&, height] {
          ViewForm& f = Form(1);
          EXPECT_EQ(f.Caption, "Maintain Column[ 1], (Maintain)");
          EXPECT_EQ(std::tuple(f.Left, f.Top, f.ScaleWidth(), f.ScaleHeight()),
                    std::tuple(Form(0).Left + 30, Form(0).Top + 600, 6765, height));
        })
        .Escape()
        .Escape()
        .Check([] { EXPECT_EQ(vwtma_ms().OpenWindows().size(), 0u); });
  }
  user.Do("row back", [] { appservices::gVsCommandButtonsMtab = "Y"; });
  Start(user);
  appservices::gVsCommandButtonsMtab = "Y";
}

// DisableForm disables the view window it names, and nothing else; a window
// that is not there is no failure.
TEST_F(ViewFormTest, DisableFormDisablesOnlyTheNamedViewWindow) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  struct Case {
    const char* caller;
    int caller_n;
    bool enabled_after;
  } cases[] = {{"tabma_mB", 0, true}, {"vwtma_mB", 7, true}, {"vwtma_mB", -1, true}, {"vwtma_mB", 0, false}};
  NewView(user).Check([&] {
    for (const Case& c : cases) {
      EXPECT_NO_THROW(vwtma_ms_DisableForm("tabfi_sB", 0, c.caller, c.caller_n)) << c.caller << c.caller_n;
      EXPECT_EQ(Form().Enabled(), c.enabled_after) << c.caller << " " << c.caller_n;
    }
    Form().SetEnabled(true);
  });
  user.Escape();
  Start(user);
}

// A field check that passed leaves the checks skipped for the button the
// focus went to, until a field takes the focus.
TEST_F(ViewFormTest, FieldChecksLeaveTheSkipFlagSet) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto skip = [](const std::string& expected) {
    return [expected] { EXPECT_EQ(appservices::gVsSkipFieldCheck, expected); };
  };
  NewView(user)
      .Type("_v7")
      .Check(skip("N"))
      .Do("left for the Close button", [&] { Form().com_close.SetFocus(); })
      .Check(skip("Y"))
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A browse from unsaved attributes that the user declines keeps the edit and
// makes the edited view the current one.
TEST_F(ViewFormTest, ADeclinedBrowseKeepsTheEditedViewCurrent) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewView(user)
      .Type("v_new")
      .Tab()
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(appservices::gVsCurrView, "");
      })
      .Type("Edited")
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Answer(forms::vbNo, "Do you want to leave Attributes without saving current record?")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(Form().bas__comment_text.Text(), "Edited");
        EXPECT_EQ(appservices::gVsCurrView, "V_NEW");
        EXPECT_EQ(vwtma_ms_GetBufferValue("DATA", "tmp", "CurrView", 0), "V_NEW");
      })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Answer(vbYes, "Do you want to leave Attributes without saving current record?")
      .Answer(vbOK, "No more records.")
      .Check([&] { EXPECT_EQ(State().FormMode, "SHOW"); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The View Columns window's area round its command buttons lies beneath
// Attributes, Related Tables, Guide Me and the row of buttons in front,
// within the window, with either row of the command-button option.
TEST_F(ViewFormTest, ViewColumnsAreaRoundTheButtonsLiesBeneathThem) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewReservationView(user, "res_a", "RES_A");
  for (const char* option : {"Y", "N"}) {
    user.Do(std::string("option ") + option, [option] { appservices::gVsCommandButtonsMtab = option; })
        .Menu(frame->M("dictionary_menu"))
        .Menu(frame->M("dictvcols_m"))
        .Check([option] {
          SCOPED_TRACE(option);
          ViewColumnsForm& c = Columns();
          // Guide Me stays in sight whether the row of command buttons
          // shows or not.
          EXPECT_LE(c.com_guide.FormTop() + c.com_guide.Height, c.ScaleHeight());
          EXPECT_LE(c.com_guide.FormLeft() + c.com_guide.Width, c.ScaleWidth());
          EXPECT_EQ(c.ControlAt(c.com_guide.FormLeft() + c.com_guide.Width / 2,
                                c.com_guide.FormTop() + c.com_guide.Height / 2),
                    &c.com_guide);
          appservices::testing::ExpectRoundButtons(
              c, c.t_com_surrounding,
              {&c.ComAttr, &c.ComRelTables, &c.com_help, &c.pan_comm_1, &c.pan_comm_2, &c.com_helpF1, &c.com_save,
               &c.com_close, &c.com_guide});
        })
        .Do("close", [&] { Columns().com_escape.UserClick(); });
  }
  user.Do("option back", [] { appservices::gVsCommandButtonsMtab = "Y"; });
  Start(user);
  appservices::gVsCommandButtonsMtab = "Y";
}

// The View Columns window: a view used by another view is not changed; the
// key columns of the base table stay when all columns leave; unsaved moves
// are asked about on closing; a related table with included columns stays.
TEST_F(ViewFormTest, ViewColumnsKeepTheKeyAndTheUsedTables) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  // Used by another view.
  NewReservationView(user, "res_k", "RES_K", [this] {
    Query("INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) VALUES "
          "('OTHER', 'RES_K', 'RESERVATION_ID', 'R_ID')");
  })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("dictvcols_m"))
      .Do(">>", [&] { Columns().ComMoveAll1.UserClick(); })
      .Answer(vbOK, "View RES_K is referenced by another View.\nNo modifications of this view is allowed.")
      .Do("save", [&] { Columns().com_save.UserClick(); })
      .Answer(vbOK, "View RES_K is referenced by another View.\nNo modifications of this view is allowed.")
      .Check([&] { EXPECT_EQ(List(Columns().grd_incl), Rows{"RESERVATION_ID"}); })
      .Do("close", [&] { Columns().com_close.UserClick(); })
      .Do("no longer used", [&] { Query("DELETE FROM qvd_libdef_view_cols WHERE view_name = 'OTHER'"); })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("dictvcols_m"))
      .Check([&] { EXPECT_EQ(Columns().Caption, "View Columns[1] [RES_K]"); })
      .Do(">>", [&] { Columns().ComMoveAll1.UserClick(); })
      .Check([&] {
        EXPECT_EQ(List(Columns().grd_incl).size(), 15u);
        EXPECT_EQ(Columns().PanelTextAvail.Caption, "0");
      })
      .Do("<<", [&] { Columns().ComMoveAll2.UserClick(); })
      .Answer(vbYes,
              "Can not remove column RESERVATION_ID.\nThe column is a key column for the actual base table "
              "RESERVATION.\n\nDo You want to move the rest of the columns?")
      .Check([&] {
        EXPECT_EQ(List(Columns().grd_incl), Rows{"RESERVATION_ID"});
        EXPECT_EQ(List(Columns().grd_avail).size(), 14u);
      })
      .Do("close", [&] { Columns().com_close.UserClick(); })
      .Answer(forms::vbNo, "Form: View Columns[1] [RES_K].\n\nDo You want to close without saving Your changes?")
      .Check([&] { EXPECT_TRUE(Columns().Loaded()); })
      .Do("related tables", [&] { Columns().ComRelTables.UserClick(); })
      .Do("pick CUSTOMER", [&] { vwcrt_bB()->grd_avail.UserClickCell(2, 0); })
      .Do(">", [&] { vwcrt_bB()->ComMove1.UserClick(); })
      .Do("OK", [&] { vwcrt_bB()->com_return_value.UserClick(); });
  Pick(user, false, "CUSTOMER", "CU_NOTE").Do(">", [&] { Columns().ComMove1.UserClick(); });
  // Attributes of a column not stored yet: the question, No does nothing.
  AttributesOfAnUnsavedRow(user, "CUSTOMER", "CU_NOTE", forms::vbNo)
      .Check([&] {
        EXPECT_EQ(vwcat_uB(), nullptr);
        EXPECT_TRUE(Columns().com_save.Enabled());
      });
  // Save from the popup menu of the lists.
  user.Do("right click", [&] { Columns().grd_incl.UserClick(forms::vbRightButton); })
      .ChoosePopup("Save",
                   [&](forms::MenuItem&) {
                     EXPECT_FALSE(frame->M("btab_popup_ComGen").Visible());
                     EXPECT_TRUE(frame->M("btab_popup_ComRelTables").Enabled());
                     return &frame->M("btab_popup_com_save");
                   })
      .Check([&] {
        EXPECT_EQ(ViewColumnsInCatalog("res_k"), (Rows{"cu_note", "reservation_id"}));
        EXPECT_FALSE(Columns().com_save.Enabled());
      })
      .Do("related tables", [&] { Columns().ComRelTables.UserClick(); })
      .Check([&] { EXPECT_EQ(List(vwcrt_bB()->grd_incl, 0), Rows{"CUSTOMER"}); })
      .Do("pick CUSTOMER", [&] { vwcrt_bB()->grd_incl.UserClickCell(1, 0); })
      .Do("<", [&] { vwcrt_bB()->ComMove2.UserClick(); })
      .Answer(vbOK, "Can not remove table CUSTOMER.\nColumns of this table are defined as included columns.")
      .Check([&] { EXPECT_EQ(List(vwcrt_bB()->grd_incl, 0), Rows{"CUSTOMER"}); })
      .Do("Cancel", [&] { vwcrt_bB()->com_skip_value.UserClick(); })
      .Check([&] { EXPECT_EQ(gVsRelChosenTables, Rows{" "}); })
      // Saved, the window closes without a question.
      .Do("close", [&] { Columns().com_close.UserClick(); })
      .Check([&] { EXPECT_FALSE(Columns().Loaded()); });
  Start(user);
}

// Both lists of a View Columns window show a whole row selected when it
// has opened and when the available list was read again after Related
// Tables, as every later selection of theirs does.
TEST_F(ViewFormTest, ViewColumnsListsOpenWithAWholeRowSelected) {
  auto whole_rows = [&] {
    for (forms::Grid* g : {&Columns().grd_avail, &Columns().grd_incl}) {
      SCOPED_TRACE(g->name());
      EXPECT_GE(g->SelStartRow(), 1);
      EXPECT_EQ(g->SelStartCol(), 0);
      EXPECT_EQ(g->SelEndCol(), g->Cols() - 1);
      EXPECT_EQ(g->Col(), 0);
    }
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewReservationView(user, "res_w", "RES_W")
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("dictvcols_m"))
      .Check(whole_rows)
      .Do("a cell of the available list", [&] { Columns().grd_avail.SetSelStartCol(2); })
      .Do("related tables", [&] { Columns().ComRelTables.UserClick(); })
      .Do("pick CUSTOMER", [&] { vwcrt_bB()->grd_avail.UserClickCell(2, 0); })
      .Do(">", [&] { vwcrt_bB()->ComMove1.UserClick(); })
      .Do("OK", [&] { vwcrt_bB()->com_return_value.UserClick(); })
      .Check([&] { EXPECT_GT(List(Columns().grd_avail).size(), 14u); })
      .Check(whole_rows)
      .Do("close", [&] { Columns().com_close.UserClick(); });
  Start(user);
}

// Attributes of an included column not stored yet, answered Yes: the
// included list is saved and the Attributes window opens on the column
// picked, not on the last one the save wrote.
TEST_F(ViewFormTest, AttributesAfterTheSaveItAskedForOpenOnThePickedColumn) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewReservationView(user, "res_y", "RES_Y").Menu(frame->M("dictionary_menu")).Menu(frame->M("dictvcols_m"));
  for (const char* column : {"RE_NOTE", "RE_SITE_ID"})
    Pick(user, false, "RESERVATION", column).Do(">", [&] { Columns().ComMove1.UserClick(); });
  AttributesOfAnUnsavedRow(user, "RESERVATION", "RE_NOTE", forms::vbYes)
      .Check([&] {
        ASSERT_NE(vwcat_uB(), nullptr);
        EXPECT_EQ(vwcat_uB()->panColumnName.Caption, "RE_NOTE");
        EXPECT_EQ(vwcat_uB()->txtViewColName.Text(), "RE_NOTE");
        EXPECT_EQ(gVtViewColAttr.ColumnName, "RE_NOTE");
        EXPECT_EQ(Query("SELECT column_name FROM qvd_libdef_view_cols WHERE view_name = 'RES_Y' ORDER BY column_name"),
                  (Rows{"RESERVATION_ID", "RE_NOTE", "RE_SITE_ID"}));
      })
      .Do("select", [&] { SelectAll(vwcat_uB()->txtViewColName)(); })
      .Type("note")
      .Do("save", [&] { vwcat_uB()->comSave.UserClick(); })
      .Do("close", [&] { vwcat_uB()->comCancel.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT column_name || '=' || view_col_name FROM qvd_libdef_view_cols WHERE view_name = "
                        "'RES_Y' ORDER BY column_name"),
                  (Rows{"RESERVATION_ID=RESERVATION_ID", "RE_NOTE=NOTE", "RE_SITE_ID=RE_SITE_ID"}));
      })
      .Do("close", [&] { Columns().com_close.UserClick(); });
  Start(user);
}

}  // namespace
}  // namespace views::testing
