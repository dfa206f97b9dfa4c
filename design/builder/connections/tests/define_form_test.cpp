// The Define Form in the running builder on the demo dataset KIVROD, driven
// by the scripted user: CUSTMAS's form loses a column of CUSTOMER and gets
// one back, the Related Tables window keeps COMPANY, whose column is
// included as a display field, a field's attributes change and it moves to
// an extended form, and the saved layout follows the field position
// calculation and is read by the generator's reader. CUSTLST, a select-
// table module, keeps the column it returns to CUSTMAS when all columns go
// back, and a module without included columns is not generated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "design/builder/appservices/tests/laid_out.h"
#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/find/finders.h"
#include "design/builder/connections/define_form.h"
#include "design/builder/connections/tests/parts_builder.h"
#include "design/builder/mainwindow/toolbar_buttons.h"
#include "design/builder/project_files/layout_options.h"
#include "design/generator/reader/design_indexes.h"
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/runtime.h"

namespace connections {
namespace {

namespace forms = platform::forms;
namespace lo = project_files;
using forms::vbNo;
using forms::vbOK;
using forms::vbYes;
using Rows = std::vector<std::string>;

class DefineFormTest : public testing::PartsBuilderTest {
 protected:
  void SetUp() override {
    PartsBuilderTest::SetUp();
    ResetDefineForms();
  }
  void TearDown() override {
    ResetDefineForms();
    PartsBuilderTest::TearDown();
  }
  static DefineForm& Def() { return frmma_bB(0); }
  static std::function<void()> Open(const std::string& module, const std::string& block) {
    return [=] {
      appservices::gVsCurrModule = module;
      appservices::gVsCurrBuildBlock = block;
      appservices::gVsCommandButtonsMtab = "Y";
      frmma_bs_OpenForm("DM_DETAILS/" + module + "/", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
    };
  }
  static Rows Col(forms::Grid& g, int col) {
    Rows out;
    for (int r = 1; r < g.Rows(); ++r) out.push_back(g.TextMatrix(r, col));
    return out;
  }
  static int RowOf(forms::Grid& g, const std::string& column) {
    for (int r = 1; r < g.Rows(); ++r)
      if (g.TextMatrix(r, 1) == column) return r;
    return 0;
  }
  // Selects the grid row of `column` as a click does.
  static std::function<void()> Pick(forms::Grid& (*grid)(), const std::string& column) {
    return [=] {
      const int row = RowOf(grid(), column);
      ASSERT_GT(row, 0) << column;
      grid().UserClickCell(row, 0);
    };
  }
  static forms::Grid& Avail() { return Def().grd_avail; }
  static forms::Grid& Incl() { return Def().grd_incl; }
  // panel/row/col/order/type of a stored field of CUSTMAS.
  std::string Stored(const std::string& column) {
    const Rows r = Query("SELECT panel_name || '/' || pc_row_pos || '/' || pc_col_pos || '/' || input_order || '/' || "
                         "field_type || '/' || screen_group FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND "
                         "column_name = '" + column + "'");
    return r.empty() ? "" : r[0];
  }
  // Two more tables that a foreign-key path reaches from CUSTOMER.
  void TwoMorePaths() {
    const Rows others = Query("SELECT table_name FROM qvd_libdef_relations WHERE table_name <> 'CUSTOMER' AND "
                              "table_name NOT IN (SELECT target_table FROM qvd_libdef_unity WHERE table_name = "
                              "'CUSTOMER') ORDER BY table_name");
    ASSERT_GE(others.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
      Query("INSERT INTO qvd_libdef_unity (table_name, target_table) VALUES ('CUSTOMER', '" + others[i] + "')");
  }
  // CUSTMAS's Related Tables window, two more tables on offer.
  void OpenRelatedTablesWithTwoMorePaths(forms::ScriptedUser& user) {
    StartSteps(user);
    user.Do("paths", [this] { TwoMorePaths(); })
        .Do("open", Open("CUSTMAS", "M_TAB"))
        .Do("related tables", [] { Def().ComRelTables.UserClick(); });
  }
  static std::string At(const char* panel, long row, long col, int order, const char* type, int group = 2) {
    return std::string(panel) + "/" + std::to_string(row) + "/" + std::to_string(col) + "/" + std::to_string(order) +
           "/" + type + "/" + std::to_string(group);
  }
};

TEST_F(DefineFormTest, ChangesCustmasLayoutAndTheReaderReadsIt) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::size_t from = 0;
  user.Do("open", Open("CUSTMAS", "M_TAB"))
      .Check([&] {
        DefineForm& d = Def();
        EXPECT_EQ(d.Caption, "Define Form[ 1] [CUSTMAS]");
        EXPECT_EQ(Col(Incl(), 1), (Rows{"CUSTOMER_ID", "CU_FIRST_NAME", "CU_LAST_NAME", "COMP_NAME_ID", "CO_PHONE_NO",
                                        "CU_PHONE_NO", "CU_COUNTRY", "CU_STREET", "CU_ADDRESS", "CU_POSTAL_CODE",
                                        "CU_NOTE", "CU_TOTAL_AMOUNT"}));
        EXPECT_EQ(Incl().TextMatrix(1, 2), "K1");
        EXPECT_EQ(Incl().TextMatrix(5, 2), "D");
        EXPECT_EQ(Incl().TextMatrix(2, 2), "I");
        // COMPANY is in use: its other columns are on offer.
        EXPECT_GT(RowOf(Avail(), "CO_STREET"), 0);
        EXPECT_EQ(RowOf(Avail(), "CO_PHONE_NO"), 0);
        EXPECT_EQ(d.PanelTextIncl.Caption, "12");
        EXPECT_EQ(d.Inst().changed, 0);
      })
      // The key column of the base table stays.
      .Do("pick key", Pick(Incl, "CUSTOMER_ID"))
      .Do("<", [] { Def().ComMove2.UserClick(); })
      .Answer(vbOK, "Can not remove column CUSTOMER_ID.\nThe column is a key column for the actual base table "
                    "CUSTOMER.")
      .Check([&] { EXPECT_EQ(Def().Inst().changed, 0); })
      // Two columns of CUSTOMER go, one comes back at the end.
      .Do("pick phone", Pick(Incl, "CU_PHONE_NO"))
      .Do("<", [] { Def().ComMove2.UserClick(); })
      .Do("pick note", Pick(Incl, "CU_NOTE"))
      .Do("double click", [] { Incl().UserDblClick(); })
      .Check([&] {
        EXPECT_EQ(RowOf(Incl(), "CU_NOTE"), 0);
        const int row = RowOf(Avail(), "CU_PHONE_NO");
        ASSERT_GT(row, 0);
        EXPECT_EQ(Avail().TextMatrix(row, 2), " ");
        EXPECT_EQ(Def().Inst().columns_removed, -1);
      })
      .Do("pick note", Pick(Avail, "CU_NOTE"))
      .Do(">", [] { Def().ComMove1.UserClick(); })
      .Check([&] { EXPECT_EQ(Incl().TextMatrix(Incl().Rows() - 1, 1), "CU_NOTE"); })
      // The related tables: COMPANY, whose column is included, stays.
      .Do("related tables", [] { Def().ComRelTables.UserClick(); })
      .Check([&] {
        appservices::RelatedTablesForm& r = *frmrt_bB();
        EXPECT_EQ(Col(r.grd_incl, 0), Rows{"COMPANY"});
        EXPECT_FALSE(Def().Enabled());
        // Both windows size their columns by the letter "A" of their font.
        for (forms::Grid* g : {&r.grd_avail, &r.grd_incl}) {
          EXPECT_NEAR(g->ColWidth(0), 18 * r.TextWidth("A"), 1);
          EXPECT_NEAR(g->ColWidth(1), 25 * r.TextWidth("A"), 1);
        }
        EXPECT_NEAR(Avail().ColWidth(1), 16 * Def().TextWidth("A"), 1);
        EXPECT_NEAR(Incl().ColWidth(5), 25 * Def().TextWidth("A"), 1);
        // OK, Cancel, Close and field help are picture buttons without
        // captions, and there is no window-help button.
        for (forms::CommandButton* b : {&r.com_return_value, &r.com_skip_value, &r.com_close, &r.com_help}) {
          EXPECT_EQ(b->Caption, "") << b->name();
          ASSERT_TRUE(b->Picture) << b->name();
          EXPECT_TRUE(b->Visible()) << b->name();
        }
        EXPECT_EQ(r.com_return_value.Picture->name, "ok");
        EXPECT_EQ(r.com_skip_value.Picture->name, "cancel");
        EXPECT_FALSE(r.com_helpF1.Visible());
      })
      .Do("pick COMPANY", [] { frmrt_bB()->grd_incl.UserClickCell(1, 0); })
      .Do("<", [] { frmrt_bB()->ComMove2.UserClick(); })
      .Answer(vbOK, "Can not remove table COMPANY.\nColumns of this table are defined as included columns.")
      // The area around the buttons empties the status bar that a grid set.
      .Do("over the grid", [] { frmrt_bB()->grd_avail.MouseMove.Invoke(0, 0, 30.0, 30.0); })
      .Check([] { EXPECT_FALSE(design::StatusBarInfo().empty()); })
      .Do("around the buttons", [] { frmrt_bB()->t_com_surrounding.MouseMove.Invoke(0, 0, 30.0, 30.0); })
      .Check([] { EXPECT_EQ(design::StatusBarInfo(), ""); })
      // The hidden CF button brings the chooser itself to the front.
      .Do("CF", [] { frmrt_bB()->com_show_calling_form.Click.Invoke(); })
      .Check([] {
        EXPECT_EQ(forms::ActiveForm(), frmrt_bB());
        const forms::CommandButton& cf = frmrt_bB()->com_show_calling_form;
        const forms::Twips left = cf.Left + (cf.container() ? cf.container()->Left : 0);
        EXPECT_FALSE(cf.Visible() && left < frmrt_bB()->ScaleWidth());
      })
      // Its field help waits for the button's Click: the mouse press only
      // skips the next field check.
      .Do("available tables", [] { frmrt_bB()->grd_avail.SetFocus(); })
      .Do("press help", [] {
        appservices::gVsSkipFieldCheck = "N";
        frmrt_bB()->com_help.UserPress();
      })
      .Check([] { EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y"); })
      .Do("release help", [] { frmrt_bB()->com_help.UserRelease(); })
      .Do("help", [] { frmrt_bB()->com_help.UserClick(); })
      .AnswerStartingWith(vbOK, "")
      .Do("OK", [] { frmrt_bB()->com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_TRUE(Def().Enabled());
        EXPECT_EQ(gVsChosenTableList, Rows{"COMPANY"});
      })
      // Close closes the window as the mouse button goes down on it,
      // returning nothing.
      .Do("related tables", [] { Def().ComRelTables.UserClick(); })
      .Do("press Close", [] { frmrt_bB()->com_close.UserPress(); })
      .Check([&] {
        EXPECT_FALSE(frmrt_bB()->Loaded());
        EXPECT_EQ(appservices::gVsFindOk, "N");
        EXPECT_EQ(gVsChosenTableList, Rows{" "});
        EXPECT_TRUE(Def().Enabled());
      });
  // Escape cancels and Enter is OK through the hidden buttons.
  struct KeyClose {
    int key;
    const char* find_ok;
    Rows chosen;
  };
  for (const KeyClose& k : {KeyClose{forms::vbKeyEscape, "N", {" "}}, KeyClose{forms::vbKeyReturn, "Y", {"COMPANY"}}})
    user.Do("related tables", [] { Def().ComRelTables.UserClick(); }).Key(k.key).Check([&, k] {
      SCOPED_TRACE(k.find_ok);
      EXPECT_FALSE(frmrt_bB()->Loaded());
      EXPECT_EQ(appservices::gVsFindOk, k.find_ok);
      EXPECT_EQ(gVsChosenTableList, k.chosen);
    });
  // A display field of the related table.
  user.Do("pick street", Pick(Avail, "CO_STREET"))
      .Do(">", [] { Def().ComMove1.UserClick(); })
      .Do("mark", [&] { from = forms::GetJournal().entries().size(); })
      .Do("save", [] { Def().com_save.UserClick(); })
      .Check([&] {
        // The save writes every row under its one hourglass.
        std::vector<std::string> pointers;
        const auto& entries = forms::GetJournal().entries();
        for (std::size_t i = from; i < entries.size(); ++i)
          if (entries[i].text.rfind("Screen.MousePointer ", 0) == 0) pointers.push_back(entries[i].text);
        EXPECT_EQ(pointers, (std::vector<std::string>{"Screen.MousePointer 11", "Screen.MousePointer 0"}));
        DefineForm& d = Def();
        EXPECT_FALSE(d.com_save.Enabled());
        EXPECT_EQ(d.Inst().changed, 0);
        EXPECT_EQ(Stored("CU_PHONE_NO"), "");
        EXPECT_EQ(Incl().TextMatrix(RowOf(Incl(), "CO_STREET"), 2), "D");
        // Keys on the key row, the main form's fields from its first row,
        // each panel counting its own input order in list order.
        EXPECT_EQ(Stored("CUSTOMER_ID"), At("WOLK_PC_DBOX_BP", lo::MainKeyRow, lo::MainFldPosRow, 1, "K", 1));
        EXPECT_EQ(Stored("CU_FIRST_NAME"), At("WOLK_PC_DBOX_BP", lo::MainNonKeyRow, lo::MainFldPosRow, 1, "I"));
        EXPECT_EQ(Stored("CU_STREET"), At("WOLK_PC_DBOX_E1", lo::ExtNonKeyRow, lo::ExtFldPosRow, 1, "I"));
        EXPECT_EQ(Stored("CU_NOTE").substr(0, 16), "WOLK_PC_DBOX_E1/");
        EXPECT_EQ(Query("SELECT input_order FROM qvd_screen_fldpan WHERE column_name = 'CU_NOTE'"), Rows{"5"});
        EXPECT_EQ(Query("SELECT input_order || field_type FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND "
                        "column_name = 'CO_STREET'"),
                  Rows{"6V"});
        EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS'"), Rows{"12"});
        EXPECT_NE(std::find(appservices::GenerationCandidates().begin(), appservices::GenerationCandidates().end(),
                            "CUSTMAS"),
                  appservices::GenerationCandidates().end());
      })
      // The attributes of CU_COUNTRY: display only with its own help title.
      .Do("pick country", Pick(Incl, "CU_COUNTRY"))
      .Do("attributes", [] { Def().ComAttr.UserClick(); })
      .Check([&] {
        FieldAttributeForm& a = *frmam_uB();
        EXPECT_EQ(a.panColumnName.Caption, "CU_COUNTRY");
        EXPECT_TRUE(a.optInput.Value());
        EXPECT_FALSE(a.optKeyField.Enabled());
        EXPECT_TRUE(a.optForm[0].Value());
        EXPECT_FALSE(a.txtBorderLabel.Enabled());
        EXPECT_EQ(a.chkPcVisible.Value(), forms::vbChecked);
      })
      .Do("display only", [] { frmam_uB()->optDisplayOnly.UserClick(); })
      .Do("title", [] { frmam_uB()->txtHandbookHead.SetText("Land"); })
      .Do("save", [] { frmam_uB()->comSave.UserClick(); })
      .Check([&] {
        EXPECT_EQ(frmam_uB()->comCancel.Caption, "&Close");
        EXPECT_EQ(Query("SELECT field_type || handbook_head FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND "
                        "column_name = 'CU_COUNTRY'"),
                  Rows{"VLand"});
      })
      .Do("close", [] { frmam_uB()->comCancel.UserClick(); })
      .Check([&] {
        EXPECT_FALSE(gVbAttrLayoutChanged);
        EXPECT_EQ(Incl().TextMatrix(RowOf(Incl(), "CU_COUNTRY"), 2), "D");
        EXPECT_TRUE(Def().Enabled());
      })
      // CU_ADDRESS moves to extended form 2, titled there: the layout is saved again.
      .Do("pick address", Pick(Incl, "CU_ADDRESS"))
      .Do("attributes", [] { Def().ComAttr.UserClick(); })
      .Check([&] {
        FieldAttributeForm& a = *frmam_uB();
        EXPECT_TRUE(a.optForm[1].Value());
        EXPECT_EQ(a.txtBorderLabel.Text(), "Customer Address");
      })
      .Do("extended form 2", [] { frmam_uB()->optForm[2].UserClick(); })
      .Do("title", [] { frmam_uB()->txtBorderLabel.SetText("Where"); })
      .Do("save", [] { frmam_uB()->comSave.UserClick(); })
      .Do("close", [] { frmam_uB()->comCancel.UserClick(); })
      .Check([&] {
        EXPECT_TRUE(gVbAttrLayoutChanged);
        EXPECT_EQ(Stored("CU_ADDRESS"), At("WOLK_PC_DBOX_E2", lo::ExtNonKeyRow, lo::ExtFldPosRow, 1, "I"));
        EXPECT_EQ(Query("SELECT border_label FROM qvd_screen_panels WHERE module_name = 'CUSTMAS' AND panel_name = "
                        "'WOLK_PC_DBOX_E2'"),
                  Rows{"Where"});
        EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS'"), Rows{"12"});
      })
      .Do("close", [] { Def().com_close.UserClick(); })
      .Check([&] {
        EXPECT_FALSE(Def().Loaded());
        // The generator reads the new layout.
        generator::reader::DesignIndexes d;
        generator::reader::ResetDesignIndexes(d);
        generator::reader::ResetReaderStmts();
        d.job.CurrentModule = "CUSTMAS";
        ASSERT_EQ(generator::reader::ReadDesignModule(d), "");
        namespace r = generator::reader;
        Rows fields;
        for (const auto& f : d.FldPanIndex)
          fields.push_back(f[r::fldpan::PANEL_NAME] + ":" + f[r::fldpan::COLUMN_NAME] + ":" +
                           f[r::fldpan::FIELD_TYPE]);
        EXPECT_NE(std::find(fields.begin(), fields.end(), "WOLK_PC_DBOX_BP:co_street:V"), fields.end());
        EXPECT_NE(std::find(fields.begin(), fields.end(), "WOLK_PC_DBOX_E2:cu_address:I"), fields.end());
        EXPECT_NE(std::find(fields.begin(), fields.end(), "WOLK_PC_DBOX_BP:cu_country:V"), fields.end());
        EXPECT_EQ(std::count_if(fields.begin(), fields.end(),
                                [](const std::string& f) { return f.find("cu_phone_no") != std::string::npos; }),
                  0);
        EXPECT_EQ(fields.size(), 12u);
        EXPECT_EQ(d.ExtFormFlags(2), "Y");
      });
  Start(user);
}

// The removal check of the included columns of CUSTMAS, whose key column
// CUSTOMER_ID stands in row 1 as "K1": a selection that holds a key column
// of the base table moves nothing, a Col Type of "K" and two digits is no
// key, and what arrives in the available list shows only a key.
TEST_F(DefineFormTest, RemovalCheckOfSelectedRows) {
  struct Case {
    const char* name;
    const char* key_cell;  // Col Type of row 1 before the move
    int first, last;       // the selected rows
    const char* refusal;   // the box, or nullptr when the rows move
    Rows moved;            // Key cells of the rows that arrived, in order
  };
  static const Case cases[] = {
      {"a key column among three rows", "K1", 1, 3,
       "Can not remove column CUSTOMER_ID.\nThe column is a key column for the actual base table CUSTOMER.", {}},
      {"a key column alone", "K1", 1, 1,
       "Can not remove column CUSTOMER_ID.\nThe column is a key column for the actual base table CUSTOMER.", {}},
      {"K and two digits", "K12", 1, 2, nullptr, {"K12", " "}},
      {"an input and a display field", "K1", 2, 5, nullptr, {" ", " ", " ", " "}},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    auto before = std::make_shared<Rows>();
    auto avail_rows = std::make_shared<int>(0);
    user.Do(std::string("open for ") + c.name, Open("CUSTMAS", "M_TAB"))
        .Do("select", [&c, before, avail_rows] {
          forms::Grid& g = Incl();
          g.SetTextMatrix(1, 2, c.key_cell);
          g.UserClickCell(c.first, 0);
          g.SetSelEndRow(c.last);
          *before = Col(g, 1);
          *avail_rows = Avail().Rows() - 1;
        })
        .Do("<", [] { Def().ComMove2.UserClick(); });
    if (c.refusal) user.Answer(vbOK, c.refusal);
    user.Check([&c, before, avail_rows] {
          SCOPED_TRACE(c.name);
          const int count = c.last - c.first + 1;
          if (c.refusal) {
            EXPECT_EQ(Col(Incl(), 1), *before);
            EXPECT_EQ(Avail().Rows() - 1, *avail_rows);
            return;
          }
          EXPECT_EQ(static_cast<int>(Col(Incl(), 1).size()), static_cast<int>(before->size()) - count);
          Rows arrived;
          for (int r = *avail_rows + 1; r < Avail().Rows(); ++r) arrived.push_back(Avail().TextMatrix(r, 2));
          EXPECT_EQ(arrived, c.moved);
          EXPECT_EQ(Def().Inst().columns_removed, -1);
        })
        .Do("close", [] {
          Def().Inst().changed = 0;
          Def().com_close.UserClick();
        });
  }
  Start(user);
}

// "<<" in the Related Tables window: COMPANY, whose column is included, is
// refused alone with OK only; among other tables No moves nothing and Yes
// moves the others and keeps COMPANY.
TEST_F(DefineFormTest, RelatedTablesMoveAllBackKeepsTheLockedTable) {
  const std::string refusal = "Can not remove table COMPANY.\nColumns of this table are defined as included columns.";
  auto grid = [](bool incl) -> forms::Grid& { return incl ? frmrt_bB()->grd_incl : frmrt_bB()->grd_avail; };
  auto available = std::make_shared<Rows>();
  forms::ScriptedUser user{forms::kManualClock};
  OpenRelatedTablesWithTwoMorePaths(user);
  user.Check([&] {
        EXPECT_EQ(Col(grid(true), 0), Rows{"COMPANY"});
        *available = Col(grid(false), 0);
        ASSERT_FALSE(appservices::bldrGridIsEmpty(grid(false)));
      })
      .Do("<< with COMPANY alone", [] { frmrt_bB()->ComMoveAll2.UserClick(); })
      .Answer(vbOK, refusal)
      .Check([&] {
        EXPECT_EQ(Col(grid(true), 0), Rows{"COMPANY"});
        EXPECT_EQ(Col(grid(false), 0), *available);
      })
      .Do(">>", [] { frmrt_bB()->ComMoveAll1.UserClick(); })
      .Check([&] { EXPECT_TRUE(appservices::bldrGridIsEmpty(grid(false))); })
      .Do("<< answered No", [] { frmrt_bB()->ComMoveAll2.UserClick(); })
      .Answer(vbNo, refusal + "\n\nDo You want to move the rest of the tables?")
      .Check([&] {
        EXPECT_EQ(grid(true).Rows() - 1, static_cast<int>(available->size()) + 1);
        EXPECT_TRUE(appservices::bldrGridIsEmpty(grid(false)));
      })
      .Do("<< answered Yes", [] { frmrt_bB()->ComMoveAll2.UserClick(); })
      .Answer(vbYes, refusal + "\n\nDo You want to move the rest of the tables?")
      .Check([&] {
        EXPECT_EQ(Col(grid(true), 0), Rows{"COMPANY"});
        Rows back = Col(grid(false), 0);
        std::sort(back.begin(), back.end());
        Rows expected = *available;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(back, expected);
        EXPECT_EQ(frmrt_bB()->PanelTextIncl.Caption, "1");
      })
      .Do("cancel", [] { frmrt_bB()->com_skip_value.UserClick(); });
  Start(user);
}

// The Related Tables window: each grid in its panel, the area round the
// buttons where the mouse finds it; and its own steps change its grids'
// selections too, so after the load and after every move each grid shows
// whole rows selected, column 0 current, never a single cell.
TEST_F(DefineFormTest, RelatedTablesGridPanelsButtonAreaAndWholeRows) {
  auto whole = [](const char* when) {
    for (forms::Grid* g : {&frmrt_bB()->grd_avail, &frmrt_bB()->grd_incl}) {
      SCOPED_TRACE(std::string(when) + ", " + g->name());
      EXPECT_GE(g->SelStartRow(), 1);
      EXPECT_EQ(g->Col(), 0);
      EXPECT_EQ(g->SelStartCol(), 0);
      EXPECT_EQ(g->SelEndCol(), g->Cols() - 1);
    }
  };
  forms::ScriptedUser user{forms::kManualClock};
  OpenRelatedTablesWithTwoMorePaths(user);
  user.Check([&] {
        whole("loaded");
        appservices::RelatedTablesForm& r = *frmrt_bB();
        // Each grid stands in its panel.
        EXPECT_EQ(r.grd_avail.container(), &r.PanelGrdAvail);
        EXPECT_EQ(r.grd_incl.container(), &r.PanelGrdIncl);
        // The keyboard's buttons stand in their picture box beyond the
        // visible area; Escape and Enter still reach them.
        for (const forms::CommandButton* b : {&r.com_escape, &r.com_default, &r.com_show_calling_form})
          EXPECT_EQ(b->container(), &r.picture_hide_buttons) << b->name();
        EXPECT_GE(r.picture_hide_buttons.Left, r.ScaleWidth());
        // The area round the buttons is what the mouse finds beside and
        // between them; on a button it finds the button.
        const forms::CommandButton* const buttons[] = {&r.com_return_value, &r.com_skip_value, &r.com_close,
                                                       &r.com_help};
        for (const forms::CommandButton* b : buttons) {
          EXPECT_EQ(r.ControlAt(b->Left + b->Width / 2, b->Top + b->Height / 2), b) << b->name();
          EXPECT_EQ(r.ControlAt(b->Left - 30, b->Top + b->Height / 2), &r.t_com_surrounding) << b->name();
          EXPECT_EQ(r.ControlAt(b->Left + b->Width / 2, b->Top - 30), &r.t_com_surrounding) << b->name();
        }
      })
      .Do(">", [] { frmrt_bB()->ComMove1.UserClick(); })
      .Check([&] { whole(">"); })
      .Do("pick the moved table", [] { frmrt_bB()->grd_incl.UserClickCell(2, 1); })
      .Do("<", [] { frmrt_bB()->ComMove2.UserClick(); })
      .Check([&] { whole("<"); })
      .Do(">>", [] { frmrt_bB()->ComMoveAll1.UserClick(); })
      .Check([&] { whole(">>"); })
      .Do("<<", [] { frmrt_bB()->ComMoveAll2.UserClick(); })
      .AnswerStartingWith(vbYes, "Can not remove table COMPANY.")
      .Check([&] { whole("<<"); })
      .Do("cancel", [] { frmrt_bB()->com_skip_value.UserClick(); });
  Start(user);
}

// The area round the command buttons lies beneath the row in front, within
// the window, with either row of the command-button option: the pointer
// finds it over the row's edge and on the buttons finds the buttons.
TEST_F(DefineFormTest, TheAreaRoundTheButtonsLiesBeneathTheRowInFront) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const char* option : {"Y", "N"}) {
    user.Do(std::string("open with ") + option,
            [option] {
              appservices::gVsCurrModule = "CUSTMAS";
              appservices::gVsCurrBuildBlock = "M_TAB";
              appservices::gVsCommandButtonsMtab = option;
              frmma_bs_OpenForm("DM_DETAILS/CUSTMAS/", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
            })
        .Check([option] {
          SCOPED_TRACE(option);
          DefineForm& f = Def();
          appservices::testing::ExpectRoundButtons(
              f, f.t_com_surrounding, {&f.pan_comm_1, &f.pan_comm_2, &f.ComGen, &f.ComGen_alt, &f.com_save, &f.com_close});
        })
        .Do("close", [] { Def().com_escape.UserClick(); });
  }
  user.Do("option back", [] { appservices::gVsCommandButtonsMtab = "Y"; });
  Start(user);
}

// A base table without foreign-key paths: the available grid is empty with
// its first row selected, the included grid is left unfilled, and "<<" on
// it does nothing.
TEST_F(DefineFormTest, RelatedTablesOfABaseTableWithoutPaths) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("no paths", [this] { Query("DELETE FROM qvd_libdef_unity WHERE table_name = 'CUSTOMER'"); })
      .Do("open", Open("CUSTMAS", "M_TAB"))
      .Do("related tables", [] { Def().ComRelTables.UserClick(); })
      .Check([] {
        forms::Grid& avail = frmrt_bB()->grd_avail;
        EXPECT_EQ(avail.Row(), 1);
        EXPECT_EQ(avail.Col(), 0);
        EXPECT_EQ(avail.SelStartRow(), 1);
        EXPECT_EQ(avail.SelEndRow(), 1);
        EXPECT_EQ(avail.SelStartCol(), 0);
        EXPECT_EQ(avail.SelEndCol(), 1);
        EXPECT_TRUE(appservices::bldrGridIsEmpty(avail));
        EXPECT_TRUE(appservices::bldrGridIsEmpty(frmrt_bB()->grd_incl));
      })
      .Do("<< on the empty grid", [] { frmrt_bB()->ComMoveAll2.UserClick(); })
      .Check([] {
        EXPECT_TRUE(appservices::bldrGridIsEmpty(frmrt_bB()->grd_incl));
        EXPECT_TRUE(appservices::bldrGridIsEmpty(frmrt_bB()->grd_avail));
      })
      .Do("cancel", [] { frmrt_bB()->com_skip_value.UserClick(); });
  Start(user);
}

// Under the middleware word "OTHER" the chooser reads nothing and tells of
// no failure: both grids open empty.
TEST_F(DefineFormTest, RelatedTablesUnderTheOtherMiddlewareReadNothingQuietly) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", Open("CUSTMAS", "M_TAB"))
      .Do("other middleware", [] {
        appservices::gVsMiddleware = "OTHER";
        design::gVsIoStatus = appservices::kIoSuccess;
      })
      .Do("related tables", [] { Def().ComRelTables.UserClick(); })
      .Check([] {
        ASSERT_TRUE(frmrt_bB()->Loaded());
        EXPECT_TRUE(appservices::bldrGridIsEmpty(frmrt_bB()->grd_avail));
        EXPECT_TRUE(appservices::bldrGridIsEmpty(frmrt_bB()->grd_incl));
        appservices::gVsMiddleware = "ODBC";
      })
      .Do("cancel", [] { frmrt_bB()->com_skip_value.UserClick(); });
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

// A second Define Form window carries " 2" and stands one title bar lower
// and to the right of the first.
TEST_F(DefineFormTest, SecondInstanceCascades) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", Open("CUSTMAS", "M_TAB"))
      .Do("open again", Open("CUSTMAS", "M_TAB"))
      .Check([] {
        DefineForm& first = frmma_bB(0);
        DefineForm& second = frmma_bB(1);
        EXPECT_EQ(first.Caption, "Define Form[ 1] [CUSTMAS]");
        EXPECT_EQ(second.Caption, "Define Form[ 2] [CUSTMAS]");
        const auto bar = static_cast<forms::Twips>(
            std::lround((second.Height - second.ScaleHeight()) - (second.Width - second.ScaleWidth()) / 2.0));
        EXPECT_GT(bar, 0);
        EXPECT_EQ(second.Left - first.Left, bar);
        EXPECT_EQ(second.Top - first.Top, bar);
      });
  Start(user);
}

// Ticking a command button in the attribute window of a field: a button
// that activates a module of this version stays ticked; one not defined,
// one that opens a panel and one whose module is gone are refused with
// their reason and unticked.
TEST_F(DefineFormTest, AttributeWindowChecksTheTickedCommandButton) {
  struct Case {
    int button;           // 1 to 8
    const char* refusal;  // the text after the first line, or nullptr
  };
  static const Case cases[] = {
      {1, nullptr},
      {4, "The button is not defined for module CUSTMAS."},
      {2, "The button is defined for panel PANEL1 and is only used in the VT version of PRAVIK."},
      // A button whose module is gone counts as not defined.
      {3, "The button is not defined for module CUSTMAS."},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("buttons", [&] {
        Query("INSERT INTO qvd_screen_functions (module_name, prog_func_nr, function_text, module_or_panel, "
              "function_type) VALUES ('CUSTMAS', '2', 'Panel', 'PANEL1', 'P')");
        Query("INSERT INTO qvd_screen_functions (module_name, prog_func_nr, function_text, module_or_panel, "
              "function_type) VALUES ('CUSTMAS', '3', 'Old', 'NOSUCH', 'M')");
      })
      .Do("open", Open("CUSTMAS", "M_TAB"))
      .Do("pick country", Pick(Incl, "CU_COUNTRY"))
      .Do("attributes", [] { Def().ComAttr.UserClick(); })
      .Do("untick", [] {
        // An unticked box is not checked.
        for (const Case& c : cases)
          if (frmam_uB()->chkComButton[c.button - 1].Value() == forms::vbChecked)
            frmam_uB()->chkComButton[c.button - 1].UserClick();
      });
  for (const Case& c : cases) {
    user.Do("tick button " + std::to_string(c.button),
            [&c] { frmam_uB()->chkComButton[c.button - 1].UserClick(); });
    if (c.refusal)
      user.Answer(vbOK, "Can not use Command Button " + std::to_string(c.button) + ".\n\n" + c.refusal);
    user.Check([&c] {
      EXPECT_EQ(frmam_uB()->chkComButton[c.button - 1].Value(), c.refusal ? forms::vbUnchecked : forms::vbChecked)
          << "button " << c.button;
    });
  }
  user.Do("save", [] { frmam_uB()->comSave.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT prog_func_1 || prog_func_2 || prog_func_3 || prog_func_4 FROM qvd_screen_fldpan "
                        "WHERE module_name = 'CUSTMAS' AND column_name = 'CU_COUNTRY'"),
                  Rows{"YNNN"});
      })
      .Do("close", [] { frmam_uB()->comCancel.UserClick(); })
      .Do("close define form", [] { Def().com_close.UserClick(); });
  Start(user);
}

// A key field stored on an extended form goes back to the main form as soon
// as its attribute window opens, and the extended forms cannot be chosen.
TEST_F(DefineFormTest, AKeyFieldOnAnExtendedFormMovesToTheMainFormAtOnce) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("key on tab 1", [&] {
        Query("UPDATE qvd_screen_fldpan SET panel_name = 'WOLK_PC_DBOX_E1' WHERE module_name = 'CUSTMAS' AND "
              "column_name = 'CUSTOMER_ID'");
      })
      .Do("open", Open("CUSTMAS", "M_TAB"))
      .Do("pick key", Pick(Incl, "CUSTOMER_ID"))
      .Do("attributes", [] { Def().ComAttr.UserClick(); })
      .Check([&] {
        FieldAttributeForm& a = *frmam_uB();
        EXPECT_TRUE(a.optKeyField.Value());
        EXPECT_TRUE(a.optForm[0].Value());
        for (int i = 1; i <= 8; ++i) EXPECT_FALSE(a.optForm[i].Enabled()) << "Extended Form " << i;
        EXPECT_FALSE(a.txtBorderLabel.Enabled());
        EXPECT_EQ(Query("SELECT panel_name || '/' || pc_row_pos || '/' || pc_col_pos || '/' || field_type FROM "
                        "qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND column_name = 'CUSTOMER_ID'"),
                  Rows{"WOLK_PC_DBOX_BP/0/200/K"});
      })
      .Do("close", [] { frmam_uB()->comCancel.UserClick(); })
      .Check([] { EXPECT_TRUE(gVbAttrLayoutChanged); })
      .Do("close define form", [] { Def().com_close.UserClick(); });
  Start(user);
}

// A field moved to extended form 3 in its attribute window: the first save
// writes its row on the new panel at row 0, column 200, with the panel's
// title and label; the second save of the same window updates that row.
TEST_F(DefineFormTest, AFieldMovedToAnExtendedFormIsSavedTwice) {
  auto field = [this] {
    return Query("SELECT panel_name || '/' || pc_row_pos || '/' || pc_col_pos || '/' || handbook_head FROM "
                 "qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND column_name = 'CU_COUNTRY'");
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", Open("CUSTMAS", "M_TAB"))
      .Do("pick country", Pick(Incl, "CU_COUNTRY"))
      .Do("attributes", [] { Def().ComAttr.UserClick(); })
      .Do("extended form 3", [] { frmam_uB()->optForm[3].UserClick(); })
      .Check([] {
        EXPECT_TRUE(frmam_uB()->txtBorderLabel.Enabled());
        EXPECT_TRUE(frmam_uB()->txtDescription.Enabled());
      })
      .Do("title", [] { frmam_uB()->txtBorderLabel.SetText("Third"); })
      .Do("label", [] { frmam_uB()->txtDescription.SetText("3rd"); })
      .Do("save", [] { frmam_uB()->comSave.UserClick(); })
      .Check([&] {
        const Rows row = field();
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0].substr(0, 22), "WOLK_PC_DBOX_E3/0/200/");
        EXPECT_EQ(Query("SELECT border_label || '/' || description FROM qvd_screen_panels WHERE module_name = "
                        "'CUSTMAS' AND panel_name = 'WOLK_PC_DBOX_E3'"),
                  Rows{"Third/3rd"});
      })
      .Do("help title", [] { frmam_uB()->txtHandbookHead.SetText("O'Land"); })
      .Do("save again", [] { frmam_uB()->comSave.UserClick(); })
      .Check([&] { EXPECT_EQ(field(), Rows{"WOLK_PC_DBOX_E3/0/200/O'Land"}); })
      // Back to the main form: the title and label go.
      .Do("main form", [] { frmam_uB()->optForm[0].UserClick(); })
      .Check([] {
        EXPECT_FALSE(frmam_uB()->txtBorderLabel.Enabled());
        EXPECT_EQ(frmam_uB()->txtBorderLabel.Text(), "");
        EXPECT_EQ(frmam_uB()->txtDescription.Text(), "");
      })
      .Do("close", [] { frmam_uB()->comCancel.UserClick(); })
      .Do("close define form", [] { Def().com_close.UserClick(); });
  Start(user);
}

// A move to another form whose panel update fails is told and rolled back
// whole; the field keeps its old panel, so the next save moves it again.
TEST_F(DefineFormTest, AMoveWhosePanelUpdateFailsIsToldAndMadeAgainByTheNextSave) {
  auto field = [this] {
    return Query("SELECT panel_name || '/' || pc_row_pos || '/' || pc_col_pos FROM qvd_screen_fldpan WHERE "
                 "module_name = 'CUSTMAS' AND column_name = 'CU_COUNTRY'");
  };
  auto panel = [this] {
    return Query("SELECT border_label || '/' || description FROM qvd_screen_panels WHERE module_name = 'CUSTMAS' "
                 "AND panel_name = 'WOLK_PC_DBOX_E3'");
  };
  Rows before_field, before_panel;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", Open("CUSTMAS", "M_TAB"))
      .Do("pick country", Pick(Incl, "CU_COUNTRY"))
      .Do("attributes", [] { Def().ComAttr.UserClick(); })
      .Do("refuse panel updates", [&] {
        before_field = field();
        before_panel = panel();
        Query("CREATE TRIGGER refuse_panel BEFORE UPDATE ON qvd_screen_panels BEGIN SELECT RAISE(ABORT, 'refused'); "
              "END");
      })
      .Do("extended form 3", [] { frmam_uB()->optForm[3].UserClick(); })
      .Do("title", [] { frmam_uB()->txtBorderLabel.SetText("Third"); })
      .Do("save", [] { frmam_uB()->comSave.UserClick(); })
      .AnswerStartingWith(vbOK, "Call to frmam_uo_SaveAttributes failed\r\n")
      .Check([&] {
        EXPECT_EQ(field(), before_field);
        EXPECT_EQ(panel(), before_panel);
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
      })
      .Do("allow panel updates", [&] { Query("DROP TRIGGER refuse_panel"); })
      .Do("save again", [] { frmam_uB()->comSave.UserClick(); })
      .Check([&] {
        EXPECT_EQ(field(), Rows{"WOLK_PC_DBOX_E3/0/200"});
        ASSERT_EQ(panel().size(), 1u);
        EXPECT_EQ(panel()[0].substr(0, 6), "Third/");
      })
      .Do("close", [] { frmam_uB()->comCancel.UserClick(); })
      .Do("close define form", [] { Def().com_close.UserClick(); });
  Start(user);
}

// The command buttons of a field: the button finder ticks the chosen
// button, which is checked as a tick by hand is; Cancel ticks nothing, and
// a button the module does not have is refused. A key field stays on the
// main form.
TEST_F(DefineFormTest, FieldButtonsComeFromTheButtonFinderAndKeyFieldsStayOnTheMainForm) {
  auto finder = [] { return find::Finder("cmdfi")->window.get(); };
  auto ticked = [] {
    std::string out;
    for (int i = 0; i < 8; ++i) out += frmam_uB()->chkComButton[i].Value() == forms::vbChecked ? "Y" : "N";
    return out;
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", Open("CUSTMAS", "M_TAB"))
      .Do("pick country", Pick(Incl, "CU_COUNTRY"))
      .Do("attributes", [] { Def().ComAttr.UserClick(); })
      .Check([&] { EXPECT_EQ(ticked(), "YNNNNNNN"); })
      // Taking a tick away asks nothing.
      .Do("untick button 1", [] { frmam_uB()->chkComButton[0].UserClick(); })
      .Check([&] { EXPECT_EQ(ticked(), "NNNNNNNN"); })
      .Do("find buttons", [] { frmam_uB()->cmdComButtons.UserClick(); })
      .Check([&] {
        ASSERT_NE(finder(), nullptr);
        EXPECT_TRUE(finder()->Loaded());
      })
      .Do("cancel", [&] { finder()->com_skip_value.UserClick(); })
      .Check([&] {
        EXPECT_EQ(ticked(), "NNNNNNNN");
        EXPECT_TRUE(frmam_uB()->Enabled());
      })
      .Do("find buttons", [] { frmam_uB()->cmdComButtons.UserClick(); })
      .Do("OK on button 1", [&] {
        find::FindWindow& w = *finder();
        for (int r = 1; r < w.grd_stab.Rows(); ++r)
          if (platform::Trim(w.grd_stab.TextMatrix(r, 0)) == "1") w.grd_stab.SetRow(r);
        w.com_return_value.UserClick();
      })
      .Check([&] {
        // Button 1 calls the select-table module CUSTLST: the tick stays.
        EXPECT_EQ(ticked(), "YNNNNNNN");
        EXPECT_TRUE(frmam_uB()->Enabled());
      })
      .Do("tick button 3", [] { frmam_uB()->chkComButton[2].UserClick(); })
      .Answer(vbOK, "Can not use Command Button 3.\n\nThe button is not defined for module CUSTMAS.")
      .Check([&] { EXPECT_EQ(ticked(), "YNNNNNNN"); })
      .Do("save", [] { frmam_uB()->comSave.UserClick(); })
      .Do("close", [] { frmam_uB()->comCancel.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT prog_func_1 || prog_func_3 FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND "
                        "column_name = 'CU_COUNTRY'"),
                  Rows{"YN"});
      })
      // The key field: only the main form can be chosen.
      .Do("pick key", Pick(Incl, "CUSTOMER_ID"))
      .Do("attributes", [] { Def().ComAttr.UserClick(); })
      .Check([&] {
        FieldAttributeForm& a = *frmam_uB();
        EXPECT_TRUE(a.optKeyField.Value());
        EXPECT_TRUE(a.optForm[0].Value());
        EXPECT_TRUE(a.optForm[0].Enabled());
        for (int i = 1; i <= 8; ++i) EXPECT_FALSE(a.optForm[i].Enabled()) << i;
      })
      .Do("close", [] { frmam_uB()->comCancel.UserClick(); })
      .Do("close", [] { Def().com_close.UserClick(); });
  Start(user);
}

// A save whose write of a later row fails: the wrapper tells it, the rows
// written before it are not kept, the progress bar is hidden, the status
// text emptied, and the window's flags stay, so closing still asks.
TEST_F(DefineFormTest, ASaveWhoseWriteFailsKeepsNothingOfIt) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", Open("CUSTMAS", "M_TAB"))
      .Do("refuse CO_STREET", [this] {
        Query("UPDATE qvd_libdef_fields SET screen_label = 'Renamed' WHERE table_name = 'CUSTOMER' AND "
              "column_name = 'CUSTOMER_ID'");
        Query("CREATE TRIGGER refuse_street BEFORE INSERT ON qvd_screen_fldpan WHEN NEW.column_name = 'CO_STREET' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
      })
      .Do("pick street", Pick(Avail, "CO_STREET"))
      .Do(">", [] { Def().ComMove1.UserClick(); })
      .Do("save", [] { Def().com_save.UserClick(); })
      .AnswerStartingWith(vbOK, "Call to frmma_bd_SaveFldpan failed\r\n")
      .Check([&] {
        EXPECT_EQ(Query("SELECT handbook_head FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND column_name = "
                        "'CUSTOMER_ID'"),
                  Rows{"Customer ID"});
        EXPECT_EQ(Stored("CO_STREET"), "");
        EXPECT_FALSE(frame->percent_ind.Visible());
        EXPECT_EQ(design::StatusBarInfo(), "");
        EXPECT_EQ(Def().Inst().changed, -1);
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
      })
      .Do("close", [] { Def().com_close.UserClick(); })
      .AnswerStartingWith(vbYes, "Form: Define Form[ 1] [CUSTMAS].\n\nDo You want to close without saving");
  Start(user);
}

// Activating the window gives the main window the commands of a chooser:
// Save, Close and Help on, the record commands off, and the close and help
// images of both toolbars shown usable again after the record images were
// greyed.
TEST_F(DefineFormTest, ActivationShowsTheChoosersMainWindowCommands) {
  auto up = [&](const char* control, const char* word) {
    return frame->ToolbarImage(control, 0).Picture == frame->Bitmaps().PictureOf(word, "up") &&
           frame->ToolbarImage(control, 1).Picture == frame->Bitmaps().PictureOf(word, "up");
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", Open("CUSTMAS", "M_TAB"))
      .Check([&] {
        for (const char* on : {"file_com_save", "file_com_close", "help_com_help"})
          EXPECT_TRUE(frame->M(on).Enabled()) << on;
        for (const char* off : {"edit_com_attributes", "file_com_next_page", "file_com_first_page",
                                "edit_com_new_record", "file_com_first", "file_com_delete"})
          EXPECT_FALSE(frame->M(off).Enabled()) << off;
        EXPECT_TRUE(up("toolbar_img_close", "close"));
        EXPECT_TRUE(up("toolbar_img_help", "help"));
        EXPECT_FALSE(up("toolbar_img_next", "next"));
        // The window carries the design-module icon.
        ASSERT_NE(Def().Icon, nullptr);
        EXPECT_EQ(Def().Icon->name, "img_min_des");
      })
      // Its help button shows the field help of the list once.
      .Do("available list", [] { Avail().SetFocus(); })
      .Do("help", [] { Def().com_help.UserClick(); })
      .AnswerStartingWith(vbOK, "")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Avail()); })
      .Do("close", [] { Def().com_close.UserClick(); });
  Start(user);
}

// The lists select whole rows whichever way the selection moves: by a
// click on a cell and by the arrow keys.
TEST_F(DefineFormTest, TheArrowKeysSelectWholeRows) {
  auto selected = [](const forms::Grid& g) {
    return std::vector<int>{g.SelStartRow(), g.SelEndRow(), g.SelStartCol(), g.SelEndCol(), g.Col()};
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", Open("CUSTMAS", "M_TAB"));
  for (forms::Grid* (*grid)() : {+[] { return &Avail(); }, +[] { return &Def().grd_incl; }}) {
    user.Do("focus", [grid] { grid()->SetFocus(); })
        .Check([grid] { ASSERT_GE(grid()->Rows(), 3) << grid()->name(); })
        .Do("click row 1, column 3", [grid] { grid()->UserClickCell(1, 3); })
        .Check([&, grid] { EXPECT_EQ(selected(*grid()), (std::vector<int>{1, 1, 0, 5, 0})) << grid()->name(); })
        .Key(forms::vbKeyDown)
        .Check([&, grid] { EXPECT_EQ(selected(*grid()), (std::vector<int>{2, 2, 0, 5, 0})) << grid()->name(); })
        .Key(forms::vbKeyRight)
        .Check([&, grid] { EXPECT_EQ(selected(*grid()), (std::vector<int>{2, 2, 0, 5, 0})) << grid()->name(); })
        .Key(forms::vbKeyUp)
        .Check([&, grid] { EXPECT_EQ(selected(*grid()), (std::vector<int>{1, 1, 0, 5, 0})) << grid()->name(); });
  }
  user.Do("close", [] { Def().com_close.UserClick(); });
  Start(user);
}

TEST_F(DefineFormTest, SelectTableModuleKeepsItsReturnedColumnAndGenerateNeedsStoredFields) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", Open("CUSTLST", "S_TAB"))
      .Check([&] { EXPECT_EQ(Col(Incl(), 1).size(), 5u); })
      .Do("<<", [] { Def().ComMoveAll2.UserClick(); })
      .Answer(vbNo, "Can not remove column CUSTOMER_ID.\nThe column is in use in the Connections part of the Design "
                    "as Returning Data to module CUSTMAS.\n\nDo You want to move the rest of the columns?")
      .Check([&] { EXPECT_EQ(Col(Incl(), 1).size(), 5u); })
      .Do("<<", [] { Def().ComMoveAll2.UserClick(); })
      .Answer(vbYes, "Can not remove column CUSTOMER_ID.\nThe column is in use in the Connections part of the Design "
                     "as Returning Data to module CUSTMAS.\n\nDo You want to move the rest of the columns?")
      .Check([&] { EXPECT_EQ(Col(Incl(), 1), Rows{"CUSTOMER_ID"}); })
      .Do("Up on one row", [] { Def().ComUp.UserClick(); })
      .Do("save", [] { Def().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT column_name || '/' || pc_col_pos || '/' || pc_row_pos || '/' || input_order FROM "
                        "qvd_screen_fldpan WHERE module_name = 'CUSTLST' AND panel_name LIKE 'WOLK_PC_DBOX_%'"),
                  Rows{"CUSTOMER_ID/1/0/0"});
      })
      .Do("close", [] { Def().com_close.UserClick(); })
      // A module whose fields are all gone is not generated.
      .Do("no fields", [&] {
        Query("DELETE FROM qvd_screen_fldpan WHERE module_name = 'CUSTLST'");
        Open("CUSTLST", "S_TAB")();
      })
      .Check([&] {
        EXPECT_NE(appservices::bldrGridIsEmpty(Incl()), 0);
        EXPECT_FALSE(Def().ComGen.Enabled());
      })
      .Do("generate", [] { Def().ComGen_alt.UserClick(); })
      .Answer(vbOK, "There are no included columns in the database.\nSave included columns before creating form and "
                    "code.")
      // Closing after a move asks; No keeps the window.
      .Do("pick", [] { Def().grd_avail.UserClickCell(1, 0); })
      .Do(">", [] { Def().ComMove1.UserClick(); })
      .Do("close", [] { Def().com_close.UserClick(); })
      .Answer(vbNo, "Form: Define Form[ 1] [CUSTLST].\n\nDo You want to close without saving Your changes?")
      // The Close button refused: the focus goes back to the list.
      .Check([&] {
        EXPECT_TRUE(Def().Loaded());
        EXPECT_EQ(forms::ActiveControl(), &Def().grd_avail);
      })
      .Do("close", [] { Def().com_close.UserClick(); })
      .Answer(vbYes, "Form: Define Form[ 1] [CUSTLST].\n\nDo You want to close without saving Your changes?")
      .Check([&] {
        EXPECT_FALSE(Def().Loaded());
        EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_screen_fldpan WHERE module_name = 'CUSTLST'"), Rows{"0"});
      });
  Start(user);
}

TEST_F(DefineFormTest, NewSelectTableModuleSavesBeforeCloseAndGoesOnToItsCriteria) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", [] {
        appservices::gVsCurrModule = "CUSTLST";
        appservices::gVsCurrBuildBlock = "S_TAB";
        appservices::gVsCommandButtonsMtab = "Y";
        frmma_bs_OpenForm("NEW_STAB_MODULE", 0, "WOLK_TOP_MENU", appservices::gVoMdiFrame);
      })
      .Check([&] {
        EXPECT_FALSE(Def().com_close.Enabled());
        EXPECT_FALSE(Def().ComGen_alt.Enabled());
        EXPECT_TRUE(Def().com_save.Enabled());
      })
      .Do("save", [] { Def().com_save.UserClick(); })
      .Check([&] {
        EXPECT_TRUE(Def().com_close.Enabled());
        // Generate waits for the module's own form: only a new master-table module's comes at once.
        EXPECT_FALSE(Def().ComGen_alt.Enabled());
        EXPECT_FALSE(Def().com_save.Enabled());
      })
      .Do("close", [] { Def().com_close.UserClick(); })
      .Check([&] {
        EXPECT_FALSE(Def().Loaded());
        ASSERT_FALSE(module_parts::selma_ms().mVoForms.empty());
        EXPECT_TRUE(Sel().Loaded());
        EXPECT_EQ(module_parts::selma_ms().State(0).CallerName, "NEW_STAB_MODULE");
      });
  Start(user);
}

}  // namespace
}  // namespace connections
