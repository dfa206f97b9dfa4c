// The Define Form window in the running builder on the demo dataset KIVROD,
// opened through the procedure the builder gives the Project and Design
// Manager for its "EDIT_FORM": the master-table module CUSTMAS (main form
// and the extended form "Address") and the select-table module CUSTLST.
#include "design/builder/wizards/def_form.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "design/builder/connections/define_form.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/wizards/tests/layout_check.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace wizards::testing {
namespace {

namespace forms = platform::forms;
using forms::vbOK;
using Rows = std::vector<std::string>;

class DefFormTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    design::gVsProjectType = "ClientAndServer";
  }
  void TearDown() override {
    design::gVsProjectType.clear();
    KivrodBuilderTest::TearDown();
  }
  static DefForm& D() {
    auto* w = dynamic_cast<DefForm*>(forms::ActiveForm());
    if (!w) throw std::runtime_error("the Define Form window is not the active one");
    return *w;
  }
  static std::function<void()> Open(const std::string& module, const std::string& block, const std::string& table) {
    return [=] {
      ASSERT_TRUE(project_manager::gExplorerProcedures.define_form);
      project_manager::gExplorerProcedures.define_form(module, block, table);
    };
  }
  static Rows Entries(const forms::ListControl& list) {
    Rows out;
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
  }
  static bool Holds(const forms::ListControl& list, const std::string& text) {
    const Rows e = Entries(list);
    return std::find(e.begin(), e.end(), text) != e.end();
  }
  static std::function<void()> Move(bool in, const std::string& entry) {
    return [=] {
      forms::ListBox& list = in ? D().lists.available_col : D().lists.Current();
      for (int i = 0; i < list.ListCount(); ++i)
        if (list.List(i) == entry) {
          list.UserClickItem(i);
          (in ? D().lists.com_right_one : D().lists.com_left_one).UserClick();
          return;
        }
      throw std::runtime_error(list.name() + " holds no " + entry);
    };
  }
  // The module's fields as panel, table.column, type, input order.
  Rows Fields(const std::string& module) {
    return Query(
        "SELECT panel_name || ' ' || table_name || '.' || column_name || ' ' || field_type || ' ' || "
        "input_order FROM qvd_screen_fldpan WHERE module_name = '" +
        module + "' ORDER BY panel_name, screen_group, input_order");
  }
  Rows Field(const std::string& columns, const std::string& module, const std::string& column) {
    return Query("SELECT " + columns + " FROM qvd_screen_fldpan WHERE module_name = '" + module +
                 "' AND column_name = '" + column + "'");
  }
  // The module's local work table TLOC_CUSTMAS with one column.
  void LocalWorkTable() {
    Query(
        "CREATE TEMP TABLE lf AS SELECT * FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' AND column_name = "
        "'CU_NOTE'");
    Query(
        "UPDATE lf SET table_name = 'TLOC_CUSTMAS', column_name = 'LF_REMARK', key_part_1 = '0', screen_label = "
        "'Remark on the Übersicht'");
    Query("INSERT INTO qvd_libdef_fields SELECT * FROM lf");
    Query("DROP TABLE lf");
  }
};

// The stored layout of CUSTMAS with the columns on offer (its local work
// table and related tables included); a field moved to another tab keeps
// what the attributes window gave it, a new one takes the dictionary's, a
// removed one goes, the tab used gets its caption and the others keep
// theirs; opened again the window shows what was saved. Cancel first
// leaves the layout as it was.
TEST_F(DefFormTest, LoadsAndSavesTheLayoutOfAMasterTableModule) {
  Rows before;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("attributes and a local work table",
          [&] {
            Query(
                "UPDATE qvd_screen_fldpan SET prog_func_2 = 'Y', handbook_head = 'Phone, O''Neil' WHERE module_name = "
                "'CUSTMAS' AND column_name = 'CU_PHONE_NO'");
            Query(
                "UPDATE qvd_screen_fldpan SET pc_visible = 0 WHERE module_name = 'CUSTMAS' AND column_name = "
                "'CU_POSTAL_CODE'");
            LocalWorkTable();
            before = Fields("CUSTMAS");
          })
      .Do("Define Form", Open("CUSTMAS", "MTAB", "CUSTOMER"))
      .Check([] { ExpectPlaced(D()); })
      .Check([] {
        DefForm& w = D();
        EXPECT_EQ(w.Caption, "Define Form (CUSTMAS)");
        EXPECT_EQ(w.lists.tab_define_form.Count(), 9);
        EXPECT_EQ(w.lists.tab_define_form.Tab(1).caption, "Main");
        EXPECT_EQ(
            Entries(w.lists.included_col),
            (Rows{"*_customer.customer_id", "_customer.cu_first_name", "_customer.cu_last_name",
                  "_customer.comp_name_id", "company.co_phone_no", "_customer.cu_phone_no", "_customer.cu_country"}));
        EXPECT_EQ(Entries(w.lists.Included(1)),
                  (Rows{"_customer.cu_street", "_customer.cu_address", "_customer.cu_postal_code", "_customer.cu_note",
                        "_customer.cu_total_amount"}));
        EXPECT_EQ(w.TabCaption(1).Text(), "Customer Address");
        EXPECT_EQ(w.SavedFormColumnTable().size(), 12u);
        // On offer: the local work table and the related tables, none of the
        // stored columns.
        EXPECT_TRUE(Holds(w.lists.available_col, "tloc_custmas.lf_remark"));
        EXPECT_TRUE(Holds(w.lists.available_col, "company.co_street"));
        EXPECT_FALSE(Holds(w.lists.available_col, "_customer.cu_note"));
        EXPECT_FALSE(Holds(w.lists.available_col, "company.co_phone_no"));
        EXPECT_FALSE(w.t_base_server.Visible());
      })
      .Do("main out", [] { D().lists.com_left_all.UserClick(); })
      .Check([] { EXPECT_EQ(Entries(D().lists.included_col), Rows{"*_customer.customer_id"}); })
      .Do("cancel", [] { D().com_cancel.UserClick(); })
      .Check([&] {
        EXPECT_NE(forms::ActiveForm()->name(), "def_form");
        EXPECT_EQ(Fields("CUSTMAS"), before);
      })
      .Do("Define Form", Open("CUSTMAS", "MTAB", "CUSTOMER"))
      .Do("phone out", Move(false, "_customer.cu_phone_no"))
      .Do("remark in", Move(true, "tloc_custmas.lf_remark"))
      .Do("up",
          [] {
            DefForm& w = D();
            w.lists.included_col.UserClickItem(w.lists.included_col.ListCount() - 1);
            w.lists.com_up.UserClick();
          })
      .Do("Tab1", [] { D().lists.tab_define_form.UserSelect(2); })
      .Check([] {
        DefForm& w = D();
        EXPECT_TRUE(w.lists.Included(1).Visible());
        EXPECT_FALSE(w.lists.included_col.Visible());
        EXPECT_TRUE(w.TabCaption(1).Visible());
        EXPECT_EQ(forms::ActiveControl(), &w.TabCaption(1));
        // The caption is selected whole, ready to be typed over.
        EXPECT_EQ(w.TabCaption(1).SelLength(), 16);
      })
      .Do("note out", Move(false, "_customer.cu_note"))
      .Do("Tab2", [] { D().lists.tab_define_form.UserSelect(3); })
      .Check([] {
        DefForm& w = D();
        // An empty tab: nothing to move out or up.
        EXPECT_FALSE(w.lists.com_left_one.Enabled());
        EXPECT_FALSE(w.lists.com_up.Enabled());
        EXPECT_EQ(forms::ActiveControl(), &w.TabCaption(2));
      })
      .Type("Contact's *|* phone")
      .Do("phone in", Move(true, "_customer.cu_phone_no"))
      .Do("hint", [] { D().com_hint.UserClick(); })
      .Answer(vbOK,
              "The primary key columns in the basetable are mandatory in the included list (marked with '*').\nThe "
              "order in the included list determines the tab order in your new form.\n\nYou determine what 'tab' the "
              "field shall be positioned on by selecting 'Main/Tab1/Tab2/Tab3/Tab4/Tab5/Tab6/Tab6/Tab8'.\n\nThe "
              "basetable columns are prefixed with a '_' to position them in the beginning of the sorted list of "
              "available columns.\n\nShow/Hide Column Info show or hides detailed column information, retrieved "
              "from the Dictionary.")
      .Do("save", [] { D().com_save.UserClick(); })
      .Check([] {
        EXPECT_NE(forms::ActiveForm()->name(), "def_form");
        EXPECT_EQ(project_manager::design_tviews().Refreshed().back(), "FORMFIELDS");
      })
      .Check([this] {
        EXPECT_EQ(Fields("CUSTMAS"),
                  (Rows{"WOLK_PC_DBOX_BP CUSTOMER.CUSTOMER_ID K 1", "WOLK_PC_DBOX_BP CUSTOMER.CU_FIRST_NAME I 1",
                        "WOLK_PC_DBOX_BP CUSTOMER.CU_LAST_NAME I 2", "WOLK_PC_DBOX_BP CUSTOMER.COMP_NAME_ID I 3",
                        "WOLK_PC_DBOX_BP COMPANY.CO_PHONE_NO V 4", "WOLK_PC_DBOX_BP TLOC_CUSTMAS.LF_REMARK V 5",
                        "WOLK_PC_DBOX_BP CUSTOMER.CU_COUNTRY I 6", "WOLK_PC_DBOX_E1 CUSTOMER.CU_STREET I 1",
                        "WOLK_PC_DBOX_E1 CUSTOMER.CU_ADDRESS I 2", "WOLK_PC_DBOX_E1 CUSTOMER.CU_POSTAL_CODE I 3",
                        "WOLK_PC_DBOX_E1 CUSTOMER.CU_TOTAL_AMOUNT I 4", "WOLK_PC_DBOX_E2 CUSTOMER.CU_PHONE_NO I 1"}));
        // The moved field keeps its attributes, the new one takes the
        // dictionary's (its label cut to 15 characters, the last a letter
        // of two bytes), the hidden one stays hidden and unplaced.
        EXPECT_EQ(Field("handbook_head || '|' || prog_func_1 || prog_func_2 || pc_visible", "CUSTMAS", "CU_PHONE_NO"),
                  Rows{"Phone, O'Neil|YY1"});
        EXPECT_EQ(
            Field("handbook_head || '|' || prog_func_2 || pc_visible || '|' || screen_group", "CUSTMAS", "LF_REMARK"),
            Rows{"Remark on the Ü|N1|2"});
        EXPECT_EQ(Field("pc_visible || ' ' || pc_row_pos || ' ' || pc_col_pos", "CUSTMAS", "CU_POSTAL_CODE"),
                  Rows{"0 999999 9999"});
        EXPECT_EQ(Query("SELECT panel_name || '|' || border_label || '|' || description FROM qvd_screen_panels WHERE "
                        "module_name = 'CUSTMAS' AND panel_name IN ('WOLK_PC_DBOX_E1', 'WOLK_PC_DBOX_E2') ORDER BY "
                        "panel_name"),
                  (Rows{"WOLK_PC_DBOX_E1|Customer Address|Customer Address", "WOLK_PC_DBOX_E2|Contact's *|* phone|Contact's *|* phone"}));
      })
      .Do("Define Form again", Open("CUSTMAS", "MTAB", "CUSTOMER"))
      .Check([] {
        DefForm& w = D();
        EXPECT_EQ(Entries(w.lists.Included(2)), Rows{"_customer.cu_phone_no"});
        EXPECT_EQ(w.TabCaption(2).Text(), "Contact's *|* phone");
        EXPECT_TRUE(Holds(w.lists.available_col, "_customer.cu_note"));
        EXPECT_FALSE(Holds(w.lists.available_col, "tloc_custmas.lf_remark"));
      })
      .Do("cancel", [] { D().com_cancel.UserClick(); });
  Start(user);
}

// A save that fails on its way writes nothing: the layout stored before
// stays whole, and the window stays open with its lists.
TEST_F(DefFormTest, AFailedSaveKeepsTheStoredLayout) {
  Rows before;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("an insert that the database refuses",
          [&] {
            before = Fields("CUSTMAS");
            Query(
                "CREATE TRIGGER refuse_note BEFORE INSERT ON qvd_screen_fldpan WHEN NEW.column_name = 'CU_NOTE' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
          })
      .Do("Define Form", Open("CUSTMAS", "MTAB", "CUSTOMER"))
      .Do("country out", Move(false, "_customer.cu_country"))
      .Do("save", [] { D().com_save.UserClick(); })
      .AnswerStartingWith(vbOK, "Update of Design Module field failed\r\n")
      .Check([&] {
        EXPECT_EQ(D().name(), "def_form");
        EXPECT_TRUE(Holds(D().lists.available_col, "_customer.cu_country"));
        EXPECT_EQ(Fields("CUSTMAS"), before);
      })
      .Do("cancel", [] { D().com_cancel.UserClick(); });
  Start(user);
  EXPECT_EQ(Fields("CUSTMAS"), before);
}

// A select-table module: one tab "Grid", its key column without "*" (no
// updating server), an empty grid refused, and the grid saved in list
// order: columns 1, 2, 3 ... on row 0 without input order.
TEST_F(DefFormTest, AGridModuleSavesItsColumnsInGridOrder) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("Define Form", Open("CUSTLST", "STAB", "CUSTOMER"))
      .Check([] { ExpectPlaced(D()); })
      .Check([] {
        DefForm& w = D();
        EXPECT_EQ(w.lists.tab_define_form.Count(), 1);
        EXPECT_EQ(w.lists.tab_define_form.Tab(1).caption, "Grid");
        EXPECT_EQ(w.lists.included_col.List(0), "_customer.customer_id");
        EXPECT_FALSE(w.col_cntrl.Visible());
      })
      .Do("all out", [] { D().lists.com_left_all.UserClick(); })
      .Do("save", [] { D().com_save.UserClick(); })
      .Answer(vbOK, "No columns included. Please select one or more columns from the available list.")
      .Do("name in", Move(true, "_customer.cu_last_name"))
      .Do("id in", Move(true, "_customer.customer_id"))
      .Do("street in", Move(true, "_customer.cu_street"))
      .Do("save", [] { D().com_save.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "def_form"); });
  Start(user);
  EXPECT_EQ(Query("SELECT column_name || ' ' || field_type || ' ' || screen_group || ' ' || pc_row_pos || ' ' || "
                  "pc_col_pos || ' ' || input_order FROM qvd_screen_fldpan WHERE module_name = 'CUSTLST' ORDER BY "
                  "pc_col_pos"),
            (Rows{"CU_LAST_NAME I 2 0 1 0", "CUSTOMER_ID K 2 0 2 0", "CU_STREET V 2 0 3 0"}));
}

// A server module of a server-only project: its form is the server object
// (one tab, the extended forms' fields kept in their hidden lists). A
// column that a client module of the server still shows may not leave
// it, and nothing is deleted; another one may. The stored captions of the
// hidden tabs stay.
TEST_F(DefFormTest, AServerModuleKeepsAColumnItsClientShows) {
  Rows before;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("CUSTLST is a client of CUSTMAS", [&] {
        design::gVsProjectType = "ServerOnly";
        Query("UPDATE qvd_screen_general SET print_form = 'CUSTMAS' WHERE module_name = 'CUSTLST'");
        // CUSTLST also shows a field of CUSTMAS's extended form.
        Query("UPDATE qvd_screen_fldpan SET column_name = 'CU_STREET' WHERE module_name = 'CUSTLST' AND "
              "column_name = 'CU_ADDRESS'");
        before = Fields("CUSTMAS");
      })
      .Do("Define Form", Open("CUSTMAS", "MTAB", "CUSTOMER"))
      .Check([] { ExpectPlaced(D()); })
      .Check([] {
        DefForm& w = D();
        EXPECT_EQ(w.Caption, "Included Columns (CUSTMAS)");
        EXPECT_EQ(w.frame_define_form.Caption, "Included Columns");
        EXPECT_EQ(w.lists.tab_define_form.Count(), 1);
        EXPECT_EQ(w.lists.tab_define_form.Tab(1).caption, "Server Object");
        EXPECT_EQ(w.lists.Included(1).ListCount(), 5);
      })
      .Do("last name out", Move(false, "_customer.cu_last_name"))
      .Do("save", [] { D().com_save.UserClick(); })
      .Answer(vbOK,
              "Column 'customer_cu_last_name' has been removed from the included list.\r\nThis column is referenced "
              "from the Client Design Module CUSTLST and may not be removed.\r\nPlease first remove the column in "
              "Design Module CUSTLST.")
      .Check([&] {
        EXPECT_EQ(D().name(), "def_form");
        EXPECT_EQ(Fields("CUSTMAS"), before);
      })
      // Back on the form: the extended form's fields were never removed.
      .Do("last name in", Move(true, "_customer.cu_last_name"))
      .Do("save", [] { D().com_save.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "def_form"); })
      .Do("Define Form", Open("CUSTMAS", "MTAB", "CUSTOMER"))
      .Do("company phone out", Move(false, "company.co_phone_no"))
      .Do("save", [] { D().com_save.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "def_form"); });
  Start(user);
  EXPECT_TRUE(Field("column_name", "CUSTMAS", "CO_PHONE_NO").empty());
  EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND panel_name = "
                  "'WOLK_PC_DBOX_E1'"),
            Rows{"5"});
  EXPECT_EQ(Query("SELECT border_label FROM qvd_screen_panels WHERE module_name = 'CUSTMAS' AND panel_name = "
                  "'WOLK_PC_DBOX_E1'"),
            Rows{"Customer Address"});
}

// A client module: a stored field that its base server no longer offers is
// announced and left out; what the server offers is on offer, the column's
// access shown as its type.
TEST_F(DefFormTest, AClientModuleOffersWhatItsBaseServerHolds) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("CUSTLST works on CUSTMAS",
          [this] {
            design::gVsProjectType = "ClientOnly";
            Query("UPDATE qvd_screen_general SET print_form = 'CUSTMAS' WHERE module_name = 'CUSTLST'");
            Query("DELETE FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND column_name = 'CU_ADDRESS'");
          })
      .Do("Define Form", Open("CUSTLST", "STAB", "CUSTOMER"));
  user.Answer(vbOK,
              "The column 'customer.cu_address' is defined as included in your form.\r\n\r\nIt is not found in the "
              "referenced Base Server COM object CUSTMASDBEntity and will therefore be removed from the included list.")
      .Check([] { ExpectPlaced(D()); })
      .Check([] {
        DefForm& w = D();
        EXPECT_EQ(w.t_base_server.Caption, "CUSTMASDBEntity");
        EXPECT_TRUE(w.t_base_server.Visible());
        EXPECT_EQ(w.tlbl_base_server.Caption, "Base Server:");
        EXPECT_TRUE(w.tlbl_base_server.Visible());
        EXPECT_EQ(w.tlbl_mtab_server.Caption, "Updating Server:");
        EXPECT_FALSE(w.t_mtab_server.Visible());
        EXPECT_EQ(w.t_domain.Caption, "Type:");
        EXPECT_FALSE(Holds(w.lists.included_col, "_customer.cu_address"));
        EXPECT_TRUE(Holds(w.lists.available_col, "_customer.cu_note"));
        EXPECT_TRUE(Holds(w.lists.available_col, "company.co_phone_no"));
        EXPECT_FALSE(Holds(w.lists.available_col, "company.co_street"));
      })
      .Do("column info",
          [] {
            D().com_colinfo.UserClick();
            D().lists.available_col.UserClickItem(0);
          })
      .Check([] {
        EXPECT_EQ(D().col_domain.Caption, "Read Only");
        EXPECT_EQ(D().colinfo_frame.Caption.rfind(" Available Column, '", 0), 0u);
      })
      .Do("cancel", [] { D().com_cancel.UserClick(); });
  Start(user);
}

// A kept key field of a select-table module becomes "K" only when the
// module updates through a server module, as a new one would; without one
// it keeps what it was stored with.
TEST_F(DefFormTest, AKeptKeyIsAKeyOnlyWhenTheGridUpdates) {
  const struct {
    const char* updating;
    const char* type;
  } cases[] = {{"CUSTMAS", "K"}, {" ", "V"}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const auto& c : cases)
    user.Do("CUSTLST's key stored as read-only",
            [this, c] {
              Query(std::string("UPDATE qvd_screen_general SET select_column = '") + c.updating +
                    "' WHERE module_name = 'CUSTLST'");
              Query("UPDATE qvd_screen_fldpan SET field_type = 'V' WHERE module_name = 'CUSTLST' AND column_name = "
                    "'CUSTOMER_ID'");
            })
        .Do("Define Form", Open("CUSTLST", "STAB", "CUSTOMER"))
        .Do("save", [] { D().com_save.UserClick(); })
        .Check([this, c] {
          EXPECT_NE(forms::ActiveForm()->name(), "def_form");
          EXPECT_EQ(Field("field_type", "CUSTLST", "CUSTOMER_ID"), Rows{c.type}) << c.updating;
        });
  Start(user);
}

// A client module that updates through a server module: the Column
// Information asks the server for the column's access and ends its read,
// so that another user can write at once (an open read would hold the
// design database on SQLite).
TEST_F(DefFormTest, TheColumnInformationEndsItsServerRead) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("CUSTLST reads and updates through CUSTMAS",
          [this] {
            design::gVsProjectType = "ClientOnly";
            Query("UPDATE qvd_screen_general SET print_form = 'CUSTMAS', select_column = 'CUSTMAS' WHERE "
                  "module_name = 'CUSTLST'");
          })
      .Do("Define Form", Open("CUSTLST", "STAB", "CUSTOMER"))
      .Check([this] {
        module_parts::testing::OtherUser other = AnotherUser();
        EXPECT_TRUE(other.Exec("UPDATE qvd_screen_general SET latest_update = latest_update WHERE module_name = "
                               "'CUSTMAS'")) << "before";
      })
      .Do("column info",
          [] {
            D().com_colinfo.UserClick();
            D().lists.included_col.UserClickItem(0);
          })
      .Check([this] {
        EXPECT_EQ(D().col_domain.Caption, "Update (CUSTMASDBEntity)");
        module_parts::testing::OtherUser other = AnotherUser();
        EXPECT_TRUE(other.Exec("UPDATE qvd_screen_general SET latest_update = latest_update WHERE module_name = "
                               "'CUSTMAS'"));
      })
      .Do("cancel", [] { D().com_cancel.UserClick(); });
  Start(user);
}

// A server module whose client check cannot read the clients' fields: the
// designer is told, and the save goes on (here to the failure of the
// damaged field table, which keeps the layout).
TEST_F(DefFormTest, AFailedClientCheckIsToldAndTheSaveGoesOn) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("CUSTLST is a client of CUSTMAS",
          [&] {
            design::gVsProjectType = "ServerOnly";
            Query("UPDATE qvd_screen_general SET print_form = 'CUSTMAS' WHERE module_name = 'CUSTLST'");
          })
      .Do("Define Form", Open("CUSTMAS", "MTAB", "CUSTOMER"))
      .Do("last name out", Move(false, "_customer.cu_last_name"))
      .Do("the field table loses a column",
          [&] { Query("ALTER TABLE qvd_screen_fldpan RENAME COLUMN table_name TO table_gone"); })
      .Do("save", [] { D().com_save.UserClick(); })
      .AnswerStartingWith(vbOK, "Error while checking if a removed column is used elsewhere\r\n")
      .AnswerStartingWith(vbOK, "Update of Design Module field failed\r\n")
      .Check([] { EXPECT_EQ(D().name(), "def_form"); })
      .Do("cancel", [] { D().com_cancel.UserClick(); });
  Start(user);
}

}  // namespace
}  // namespace wizards::testing
