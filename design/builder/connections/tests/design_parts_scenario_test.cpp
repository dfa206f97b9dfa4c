// A designer's session in the running builder on the demo dataset KIVROD,
// driven by the scripted user: the forms are opened as the Project and
// Design Manager's detail commands open them. CUSTLST's selection
// criterion is changed and a second one added; a message is added to
// CUSTMAS; the connection from CUSTLST to CUSTMAS gets two delivered pairs
// and a returned pair, the generator's reader reads them back, and the
// connection is changed and, once its data is gone, deleted. On the SQLite
// design database and on PostgreSQL.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/connections/connection.h"
#include "design/builder/connections/data_forms.h"
#include "design/builder/find/finders.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/module_parts/message.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/builder/connections/tests/parts_builder.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "design/generator/reader/design_indexes.h"
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"
#include "platform/forms/runtime.h"

namespace connections {
namespace {

namespace forms = platform::forms;
using forms::vbOK;
using forms::vbYes;
using Rows = std::vector<std::string>;

class DesignPartsScenario : public testing::PartsBuilderTest {
 protected:
  // Opens a form as the manager's detail command does for `module`.
  static std::function<void()> Open(const std::string& module, const std::string& block,
                                    void (*open)(const std::string&, int, const std::string&, forms::Form*),
                                    const std::string& context) {
    return [=] {
      appservices::gVsCurrModule = module;
      appservices::gVsCurrBuildBlock = block;
      open(context, 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
    };
  }
  // The enabled one of a pair of buttons (the option chooses the row shown).
  static forms::CommandButton& EnabledOf(forms::CommandButton& a, forms::CommandButton& b) {
    return a.Enabled() ? a : b;
  }
  // Picks the row of the open column finder whose column is `column` and
  // presses OK.
  static std::function<void()> Pick(const std::string& finder, const std::string& column) {
    return [=] {
      find::FindWindow& w = *find::Finder(finder)->window;
      int row = 0;
      for (int r = 1; r < w.grd_stab.Rows(); ++r)
        if (w.grd_stab.TextMatrix(r, 2) == column) row = r;
      ASSERT_GT(row, 0) << column;
      w.grd_stab.SetRow(row);
      appservices::glo_selGridRow(w.grd_stab);
      w.com_return_value.UserClick();
    };
  }
  static Rows Grid(forms::Grid& g) {
    Rows out;
    for (int r = 1; r < g.Rows(); ++r) {
      std::string row;
      for (int c = 0; c < g.Cols(); ++c) row += (c ? "|" : "") + g.TextMatrix(r, c);
      out.push_back(row);
    }
    return out;
  }
  void Run();
};

void DesignPartsScenario::Run() {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);

  // ---- CUSTLST's criterion 1 becomes a range on the name, criterion 2 is new.
  user.Do("open criterion 1", Open("CUSTLST", "S_TAB", module_parts::selma_ms_OpenForm, "DM_DETAILS/1/"))
      .Check([&] {
        auto& f = Sel();
        EXPECT_EQ(f.Caption, "Maintain Selection Criteria[ 1] [CUSTLST] ");
        EXPECT_EQ(module_parts::selma_ms().State(0).FormMode, "UPDATE");
        EXPECT_EQ(f.bas__select_nr.Text(), "1");
        EXPECT_EQ(f.bas__column_name.Text(), "CU_LAST_NAME");
        EXPECT_EQ(f.SR01_comment_text.Text(), "Last Name");
        EXPECT_TRUE(f.rb_sel1.Value());
        EXPECT_EQ(f.bas__range_selection.Value(), 0);
        EXPECT_EQ(forms::ActiveControl(), &f.bas__column_name);
      })
      .Tab()  // to the column finder's button
      .Tab()
      .Do("select label", [&] { SelectAll(Sel().bas__heading_text)(); })
      .Type("Customer's name")
      // A range with the preset type is refused when the box is left.
      .Do("range", [&] { Sel().bas__range_selection.UserClick(); })
      .Do("not less than", [&] { Sel().rb_sel2.UserClick(); })
      .Answer(vbOK, "Range can only be checked when Selection Type is 'Not less than' or 'Greater than'.")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Sel().bas__range_selection); })
      .Do("not less than", [&] { Sel().rb_sel2.UserClick(); })
      .Do("range", [&] { Sel().bas__range_selection.UserClick(); })
      .Do("save", [&] { Sel().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(module_parts::selma_ms().State(0).FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT heading_text || '|' || select_type || '|' || range_selection FROM qvd_common_select "
                        "WHERE module_name = 'CUSTLST' AND select_nr = '01'"),
                  Rows{"Customer's name|!<|Y"});
        EXPECT_EQ(Query("SELECT param_name || '|' || description FROM qvd_screen_subparam WHERE module_name = "
                        "'CUSTLST' AND param_nr IN ('06', '15') ORDER BY param_nr"),
                  (Rows{"P_KEY_VALUE|S_PAR, Customer's name", "P_SEL_TO_1|S_PAR, Customer's name"}));
        EXPECT_EQ(project_manager::design_tviews().Refreshed(), Rows{"SELECTIONS"});
      })
      .Do("select number", [&] {
        Sel().bas__select_nr.SetSelStart(0);
        Sel().bas__select_nr.SetSelLength(1);
      })
      .Type("2")
      .Tab()
      .Check([&] {
        EXPECT_EQ(Sel().bas__select_nr.Text(), "2");
        EXPECT_EQ(Sel().bas__column_name.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &Sel().bas__column_name);
        EXPECT_EQ(module_parts::selma_ms().State(0).FormMode, "INSERT");
        EXPECT_TRUE(Sel().rb_sel1.Value());
      })
      .Type("cu_nothing")
      .Tab()
      .Answer(vbOK, "Column CU_NOTHING.\nThe column is not defined in the Dictionary for the current base table "
                    "(CUSTOMER).")
      // The refusal puts back the text the field had when it took the focus.
      .Check([&] { EXPECT_EQ(Sel().bas__column_name.Text(), "CU_LAST_NAME"); })
      .Do("select column", [&] { SelectAll(Sel().bas__column_name)(); })
      .Type("cu_first_name")
      .Tab()
      .Check([&] {
        auto& f = Sel();
        EXPECT_EQ(f.bas__column_name.Text(), "CU_FIRST_NAME");
        EXPECT_EQ(f.bas__table_name.Text(), "CUSTOMER");
        EXPECT_EQ(f.SR01_data_type.Text(), "A");
        EXPECT_EQ(f.SR01_char_input.Text(), "15");
      })
      .Tab()
      .Type("First name")
      .Do("save", [&] { Sel().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT select_nr || '|' || column_name || '|' || heading_text || '|' || select_type FROM "
                        "qvd_common_select WHERE module_name = 'CUSTLST' ORDER BY select_nr"),
                  (Rows{"01|CU_LAST_NAME|Customer's name|!<", "02|CU_FIRST_NAME|First name|="}));
        EXPECT_EQ(Query("SELECT description FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr = "
                        "'07'"),
                  Rows{"S_PAR, First name"});
      })
      .Do("close", [&] { Sel().com_close.UserClick(); });

  // ---- A message of CUSTMAS.
  user.Do("open new message", Open("CUSTMAS", "M_TAB", module_parts::msgms_ms_OpenForm, "DM_DETAILS/ /"))
      .Check([&] {
        EXPECT_EQ(Msg().Caption, "Maintain Message[ 1]");
        EXPECT_EQ(forms::ActiveControl(), &Msg().bas__mess_nr);
      })
      .Type("x7")  // the letter is dropped
      .Tab()
      .Check([&] {
        EXPECT_EQ(Msg().bas__mess_nr.Text(), "07");
        EXPECT_EQ(module_parts::msgms_ms().State(0).FormMode, "INSERT");
        EXPECT_EQ(Msg().bas__mess_type.Text(), "W");
      })
      .Do("select type", [&] { SelectAll(Msg().bas__mess_type)(); })
      .Type("q")
      .Tab()
      .Type("Keep the customer's changes?")
      .Do("save", [&] { Msg().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT mess_nr || '|' || mess_type || '|' || message_text FROM qvd_screen_messages WHERE "
                        "module_name = 'CUSTMAS' ORDER BY mess_nr"),
                  (Rows{"05|W|No customer with this identity.", "07|Q|Keep the customer's changes?"}));
        EXPECT_EQ(project_manager::design_tviews().Refreshed().back(), "MESSAGES");
      })
      .Do("close", [&] { Msg().com_close.UserClick(); });

  // ---- The connection from CUSTLST to CUSTMAS, made as the manager's
  // new connection wizard makes it, gets its data.
  user.Do("new connection", [&] {
        Query("INSERT INTO qvd_screen_extsub (module_name, module_to_call, after_update, "
                               "comment_text, act_type, latest_update) VALUES ('CUSTLST', 'CUSTMAS', '0', "
                               "'Show the customer', ' ', '2026-01-01 00:00:00')");
        ASSERT_EQ(Query("SELECT comment_text FROM qvd_screen_extsub WHERE module_name = 'CUSTLST'"),
                  Rows{"Show the customer"});
      })
      // CUSTLST is a modal picker in the demo: it may have no connections.
      .Do("open connection", Open("CUSTLST", "S_TAB", conma_ms_OpenForm, "DM_DETAILS/custmas/"))
      .Answer(vbOK, "Design Module CUSTLST.\n\nA Modal STAB Design Module can not have any connections.")
      .Check([&] {
        EXPECT_EQ(conma_ms().State(0).FormMode, "SHOW");
        EXPECT_EQ(forms::ActiveControl(), &Conn().bas__module_to_call);
        EXPECT_FALSE(EnabledOf(Conn().com_delivered_data, Conn().com_delivered_data_alt).Enabled());
      })
      .Do("close", [&] { Conn().com_close.UserClick(); })
      // Made a window of its own (as its properties would make it), it may.
      .Do("not modal", [&] { Query("UPDATE qvd_screen_general SET pc_modal = 'N' WHERE module_name = 'CUSTLST'"); })
      .Do("open connection", Open("CUSTLST", "S_TAB", conma_ms_OpenForm, "DM_DETAILS/custmas/"))
      .Check([&] {
        auto& f = Conn();
        EXPECT_EQ(f.Caption, "Maintain Connection[ 1] [CUSTLST] ");
        EXPECT_EQ(conma_ms().State(0).FormMode, "UPDATE");
        EXPECT_EQ(f.bas__module_to_call.Text(), "CUSTMAS");
        EXPECT_EQ(f.SR01_build_block.Text(), "M_TAB");
        EXPECT_EQ(f.SR01_description.Text(), "Customer maintenance");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__comment_text);
        EXPECT_TRUE(EnabledOf(f.com_delivered_data, f.com_delivered_data_alt).Enabled());
      })
      .Do("delivered data", [&] { EnabledOf(Conn().com_delivered_data, Conn().com_delivered_data_alt).UserClick(); })
      .Check([&] {
        auto& d = Deli();
        EXPECT_EQ(d.Caption, "Maintain Connection[ 1] [CUSTLST] , (Delivering Data)");
        EXPECT_EQ(d.PanelSendModule.Caption, "CUSTLST");
        EXPECT_EQ(d.PanelSendBblock.Caption, "S_TAB");
        EXPECT_EQ(d.PanelRecModule.Caption, "CUSTMAS");
        EXPECT_EQ(d.PanelRecBblock.Caption, "M_TAB");
        EXPECT_FALSE(Conn().Enabled());
        EXPECT_EQ(Grid(d.grd_send), Rows{"|||||"});
        EXPECT_FALSE(d.com_save.Enabled());
      });
  for (const char* column : {"CU_LAST_NAME", "CUSTOMER_ID"}) {
    user.Do("find sending", [&] { EnabledOf(Deli().ComFindSendCols, Deli().ComFindSendCols_alt).UserClick(); })
        .Do("pick", Pick("dtsfi", column))
        .Do("find receiving", [&] { EnabledOf(Deli().ComFindRecCols, Deli().ComFindRecCols_alt).UserClick(); })
        .Do("pick", Pick("dtrfi", column));
  }
  // The same column twice is refused; a pair count that differs is not saved.
  user.Do("find sending", [&] { EnabledOf(Deli().ComFindSendCols, Deli().ComFindSendCols_alt).UserClick(); })
      .Do("pick", Pick("dtsfi", "CUSTOMER_ID"))
      .Answer(vbOK, "Column CUSTOMER_ID in table CUSTOMER.\n\nThis column is already included as sending parameter.")
      .Do("define constant", [&] { Deli().ComDefConst.UserClick(); })
      .Type("mode")
      .Tab()
      .Type("NEW")
      .Do("OK", [&] { dtcon_ub()->cmdOK.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Grid(Deli().grd_send), (Rows{"CUSTOMER|CU_LAST_NAME|A|20|Last Name|",
                                               "CUSTOMER|CUSTOMER_ID|A|10|Customer ID|", "WOLK_CONSTANT|MODE||||NEW"}));
        EXPECT_TRUE(Deli().com_save.Enabled());
      })
      .Do("save", [&] { Deli().com_save.UserClick(); })
      .Answer(vbOK, "Parameter mismatch.\n\nThe number of sending columns must be the same as the number of "
                    "receiving columns.")
      .Do("select the constant", [&] {
        Deli().grd_send.SetRow(3);
        appservices::glo_selGridRow(Deli().grd_send);
      })
      .Do("remove", [&] { Deli().ComRemSend.UserClick(); })
      .Do("save", [&] { Deli().com_save.UserClick(); })
      .Check([&] {
        EXPECT_FALSE(Deli().com_save.Enabled());
        EXPECT_EQ(Query("SELECT sending_column || '>' || receiving_col FROM qvd_screen_deli_data WHERE "
                        "calling_module = 'CUSTLST' ORDER BY sending_column"),
                  (Rows{"CUSTOMER_ID>CUSTOMER_ID", "CU_LAST_NAME>CU_LAST_NAME"}));
      })
      .Do("close", [&] { Deli().com_close.UserClick(); })
      .Check([&] {
        EXPECT_TRUE(Conn().Enabled());
        EXPECT_FALSE(Deli().Loaded());
      })
      // Returned data: the called module's key back into the list's name.
      .Do("returned data", [&] { EnabledOf(Conn().com_returned_data, Conn().com_returned_data_alt).UserClick(); })
      .Check([&] {
        EXPECT_EQ(Retu().PanelSendModule.Caption, "CUSTMAS");
        EXPECT_EQ(Retu().PanelRecModule.Caption, "CUSTLST");
      })
      .Do("find sending", [&] { EnabledOf(Retu().ComFindSendCols, Retu().ComFindSendCols_alt).UserClick(); })
      .Do("pick", Pick("dtsfi", "CUSTOMER_ID"))
      .Do("find receiving", [&] { EnabledOf(Retu().ComFindRecCols, Retu().ComFindRecCols_alt).UserClick(); })
      .Do("pick", Pick("dtrfi", "CU_LAST_NAME"))
      .Do("save", [&] { Retu().com_save.UserClick(); })
      .Do("close", [&] { Retu().com_close.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT sending_column || '>' || receiving_col FROM qvd_screen_retu_data WHERE "
                        "calling_module = 'CUSTLST'"),
                  Rows{"CUSTOMER_ID>CU_LAST_NAME"});
        // The generator reads the connection of CUSTLST with its data.
        generator::reader::DesignIndexes d;
        generator::reader::ResetDesignIndexes(d);
        generator::reader::ResetReaderStmts();
        d.job.CurrentModule = "CUSTLST";
        ASSERT_EQ(generator::reader::ReadDesignModule(d), "");
        Rows called, delivered, returned;
        namespace r = generator::reader;
        for (const auto& c : d.CalledModuleIndex) called.push_back(c.v[r::extsub::MODULE_TO_CALL]);
        for (const auto& p : d.DeliDataIndex)
          delivered.push_back(p.v[r::deli::SENDING_COLUMN] + ">" + p.v[r::deli::RECEIVING_COL]);
        for (const auto& p : d.RetuDataIndex)
          returned.push_back(p.v[r::retu::SENDING_COLUMN] + ">" + p.v[r::retu::RECEIVING_COL]);
        EXPECT_EQ(called, Rows{"custmas"});
        EXPECT_EQ(delivered, (Rows{"customer_id>customer_id", "cu_last_name>cu_last_name"}));
        EXPECT_EQ(returned, Rows{"customer_id>cu_last_name"});
      })
      // The connection's comment changes.
      .Do("click comment", [&] { Conn().bas__comment_text.UserClick(); })
      .Do("select comment", [&] { SelectAll(Conn().bas__comment_text)(); })
      .Type("Shows the customer")
      .Do("save", [&] { Conn().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT comment_text FROM qvd_screen_extsub WHERE module_name = 'CUSTLST'"),
                  Rows{"Shows the customer"});
        EXPECT_EQ(conma_ms().State(0).FormMode, "SHOW");
      })
      // While it has data the connection stays.
      .Do("delete", [&] { Conn().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Answer(vbOK, "Delete not allowed.\n\nDelivering Data is defined for the current Connection.")
      .Enter()
      .Do("delivered data", [&] { EnabledOf(Conn().com_delivered_data, Conn().com_delivered_data_alt).UserClick(); })
      .Check([&] { EXPECT_EQ(Grid(Deli().grd_send).size(), 2u); })
      .Do("select all", [&] {
        auto& g = Deli().grd_send;
        g.SetSelStartRow(1);
        g.SetSelEndRow(2);
      })
      .Do("remove", [&] { Deli().ComRemSend.UserClick(); })
      .Do("select all", [&] {
        auto& g = Deli().grd_rec;
        g.SetSelStartRow(1);
        g.SetSelEndRow(2);
      })
      .Do("remove", [&] { Deli().ComRemRec.UserClick(); })
      .Do("save", [&] { Deli().com_save.UserClick(); })
      .Do("close", [&] { Deli().com_close.UserClick(); })
      .Do("returned data", [&] { EnabledOf(Conn().com_returned_data, Conn().com_returned_data_alt).UserClick(); })
      .Do("remove", [&] { Retu().ComRemSend.UserClick(); })
      .Do("remove", [&] { Retu().ComRemRec.UserClick(); })
      // Closing with the change unsaved asks first.
      .Do("close", [&] { Retu().com_close.UserClick(); })
      .Answer(forms::vbNo, "Form: Maintain Connection[ 1] [CUSTLST] , (Returning Data).\n\nDo You want to close "
                           "without saving Your changes?")
      .Do("save", [&] { Retu().com_save.UserClick(); })
      .Do("close", [&] { Retu().com_close.UserClick(); })
      .Do("delete", [&] { Conn().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_EQ(Query("SELECT module_to_call FROM qvd_screen_extsub WHERE module_name = 'CUSTLST'"), Rows{});
        EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_screen_deli_data WHERE calling_module = 'CUSTLST'"), Rows{"0"});
        EXPECT_EQ(project_manager::design_tviews().Refreshed().back(), "CONNECTIONS");
        EXPECT_EQ(Conn().bas__module_to_call.Text(), "CUSTMAS");
      })
      .Do("close", [&] { Conn().com_close.UserClick(); });
  Start(user);
}

TEST_F(DesignPartsScenario, OnTheSqliteDesignDatabase) { Run(); }

class DesignPartsScenarioPostgres : public DesignPartsScenario {
 protected:
  void SetUp() override {
    DesignPartsScenario::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    UsePostgres();
  }
};

TEST_F(DesignPartsScenarioPostgres, OnAPostgresDesignDatabase) { Run(); }

}  // namespace
}  // namespace connections
