// The master-table design-module form in the running builder on the demo
// dataset KIVROD, opened by the scripted user from the Design menu's
// Properties item of the current design module.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <utility>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/tests/laid_out.h"
#include "design/builder/connections/define_form.h"
#include "design/builder/find/finders.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/mtab/design_module_data.h"
#include "design/builder/mtab/mtab_form.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/generation_status.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/stab/stab_form.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/windir.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace mtab::testing {
namespace {

namespace forms = platform::forms;
using forms::vbNo;
using forms::vbOK;
using forms::vbYes;

constexpr const char* kNewModuleGuidance =
    "You have now defined the basic characteristics for a new MTAB Design Module.\r\n"
    "In addition it is necessary to specify the columns to be included in your MTAB form.\r\n"
    "For this purpose, you will now enter the 'Define Form' screen.\r\n"
    "Note that you must finish the 'Define Form' screen with 'Save' and 'Close' before you can reference the new "
    "Design Module in other screens.";
constexpr const char* kDeleteQuestion =
    "Important!\nBefore You delete the Design Module You have to remove it from all Projects where it is used.\n"
    "Use 'Remove Design Module from Project...' in the 'Project' Menu.\n\nDelete record?";

class MtabFormTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    mtbma_data().Reset();
    ResetDocWindows();
    find::ResetFinders();
    connections::ResetDefineForms();
    appservices::GenerationCandidates().clear();
    project_files::ResetPrjProgress();
    // Day, month, year.
    std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=1\r\n";
  }
  void TearDown() override {
    mtbma_data().Reset();
    ResetDocWindows();
    find::ResetFinders();
    connections::ResetDefineForms();
    appservices::GenerationCandidates().clear();
    project_files::ResetPrjProgress();
    MainWindowTest::TearDown();
  }
  // The design modules the generation status window holds as candidates.
  static std::vector<std::string> Candidates() {
    std::vector<std::string> names;
    forms::ListBox& list = project_files::prj_progress().dm_cand;
    for (int i = 0; i < list.ListCount(); ++i) names.push_back(list.List(i));
    return names;
  }
  // Design > Edit <module> Design Details > Maintain M TAB... of the
  // current module.
  forms::ScriptedUser& Properties(forms::ScriptedUser& user, const std::string& module) {
    return OpenDesignModule(user, module, "M_TAB");
  }
  MtabForm& Form(int n = 0) { return mtbma_mB(n); }
  const appservices::FormInstanceState& State(int n = 0) { return mtbma_ms().State(n); }
  DocWindow& Doc(int w = 0) { return *mtbm1().forms.at(static_cast<std::size_t>(w)); }
  // After the guidance the key field has opened the Define Form window on
  // the new module; it is saved and closed, as the guidance asks.
  forms::ScriptedUser& FinishDefineForm(forms::ScriptedUser& user, const std::string& module) {
    return user
        .Check([module] {
          ASSERT_TRUE(connections::frmma_bB(0).Loaded());
          connections::DefineForm& d = connections::frmma_bB(0);
          EXPECT_TRUE(d.Visible());
          EXPECT_EQ(d.Caption, "Define Form[ 1] [" + module + "]");
          EXPECT_EQ(d.Inst().module_name, module);
          EXPECT_EQ(d.Inst().caller_name, "NEW_MTAB_MODULE");
          // Close and generation wait for the save.
          EXPECT_FALSE(d.com_close.Enabled());
          EXPECT_FALSE(d.ComGen.Enabled());
          EXPECT_FALSE(d.ComGen_alt.Enabled());
          EXPECT_TRUE(d.com_save.Enabled());
        })
        .Do("save the form", [] { connections::frmma_bB(0).com_save.UserClick(); })
        .Check([this, module] {
          connections::DefineForm& d = connections::frmma_bB(0);
          EXPECT_TRUE(d.com_close.Enabled());
          EXPECT_TRUE(d.ComGen.Enabled());
          EXPECT_TRUE(d.ComGen_alt.Enabled());
          EXPECT_NE(Query("SELECT COUNT(*) FROM qvd_screen_fldpan WHERE module_name = '" + module + "'"),
                    std::vector<std::string>{"0"});
        })
        .Do("close the form", [] { connections::frmma_bB(0).com_close.UserClick(); })
        .Check([] { EXPECT_FALSE(connections::frmma_bB(0).Loaded()); });
  }
};

// Design > Edit Design Details > Properties... (Ctrl+J) hands its word to
// the Project and Design Manager for a module of either kind and opens no
// maintenance window itself; Maintain M TAB... opens the window on the
// current master-table module and is offered for no other kind.
TEST_F(MtabFormTest, PropertiesGoesToTheExplorerAndMaintainMTabOpensTheCurrentModule) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto& explorer = project_manager::design_tviews();
  std::size_t before = 0;
  for (const char* block : {"M_TAB", "S_TAB"}) {
    user.Check([&, block] {
          appservices::gVsProject = "ORDERS";
          appservices::gVsCurrModule = std::string(block) == "M_TAB" ? "CUSTMAS" : "CUSTLST";
          appservices::gVsCurrBuildBlock = block;
          before = explorer.Actions().size();
        })
        .Shortcut(frame->M("dmprop_m_item"))
        .Check([&, block] {
          SCOPED_TRACE(block);
          ASSERT_EQ(explorer.Actions().size(), before + 1);
          EXPECT_EQ(explorer.Actions().back(), "DMDET_PROPERTIES");
          EXPECT_TRUE(mtbma_ms().mVtFormState.empty());
          EXPECT_TRUE(stab::stbma_ms().mVtFormState.empty());
        })
        .Menu(frame->M("design_menu"))
        .Check([&, block] {
          SCOPED_TRACE(block);
          EXPECT_EQ(frame->M("dmmtab_m_item").Enabled(), std::string(block) == "M_TAB");
        });
  }
  user.Check([] {
        appservices::gVsCurrModule = "CUSTMAS";
        appservices::gVsCurrBuildBlock = "M_TAB";
      })
      .Menu(frame->M("dmmtab_m_item"))
      .Check([&] {
        EXPECT_EQ(Form().Caption, "Maintain M TAB[ 1]");
        EXPECT_EQ(Form().bas__module_name.Text(), "CUSTMAS");
        EXPECT_EQ(State().FormMode, "UPDATE");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// CUSTMAS opens with its record; it is changed and undone, documented,
// saved; a new module is saved with its default panels, browsed to, and
// deleted after the where-used check has refused it once.
TEST_F(MtabFormTest, ADesignModuleIsShownChangedDocumentedSavedCreatedAndDeleted) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::size_t beeps = 0;
  Properties(user, "CUSTMAS").Check([&] {
    MtabForm& f = Form();
    EXPECT_EQ(f.Caption, "Maintain M TAB[ 1]");
    EXPECT_EQ(f.mdi_parent(), frame.get());
    EXPECT_EQ(State().FormMode, "UPDATE");
    EXPECT_EQ(State().FocusArea, "FLD");
    EXPECT_EQ(f.bas__module_name.Text(), "CUSTMAS");
    EXPECT_EQ(f.bas__description.Text(), "Customer maintenance");
    EXPECT_EQ(f.bas__programmer_sign.Text(), "ADM");
    EXPECT_EQ(f.bas__programmer_date.Text(), "020697");
    EXPECT_EQ(f.bas__pc_shortname.Text(), "custmas");
    EXPECT_EQ(f.bas__table_name.Text(), "CUSTOMER");
    EXPECT_EQ(f.bas__screen_heading.Text(), "Customers");
    EXPECT_EQ(f.bas__program_name.Text(), "Customers");
    EXPECT_EQ(f.bas__storage_code.Value(), 1);
    EXPECT_EQ(f.bas__modify_code.Value(), 1);
    EXPECT_EQ(f.bas__delete_code.Value(), 1);
    EXPECT_EQ(f.SR01_comment_text.Text(), "Customers");
    EXPECT_EQ(f.bas__design_version.Text(), "3.1");
    EXPECT_EQ(forms::ActiveControl(), &f.bas__description);
    // A stored short name and the base table stay as they are.
    EXPECT_FALSE(f.bas__pc_shortname.Enabled());
    EXPECT_FALSE(f.bas__table_name.Enabled());
    EXPECT_FALSE(f.Func(1).Enabled());
    EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Update mode)");
  })
      // Maximised it stays so, and back to normal.
      .Do("maximise", [&] { Form().SetWindowState(forms::vbMaximized); })
      .Check([&] { EXPECT_EQ(Form().WindowState(), forms::vbMaximized); })
      .Do("normal", [&] { Form().SetWindowState(forms::vbNormal); })
      .Check([&] { EXPECT_EQ(Form().WindowState(), forms::vbNormal); });
  // F1 in a field shows the window's topic.
  user.Key(forms::vbKeyF1).Check([&] { EXPECT_EQ(Form().HelpContextID, 2019); });
  // Changed, then undone from the Edit menu.
  user.Do("select", [&] { Replace(Form().bas__description)(); })
      .Type("Clients")
      .Menu(frame->M("edit_menu"))
      .Menu(frame->M("edit_com_undo"))
      .Check([&] { EXPECT_EQ(Form().bas__description.Text(), "Customer maintenance"); })
      // The documentation window shows the module's lines and hands back
      // what was typed.
      .Do("documentation", [&] { Form().com_ext_1_alt.UserClick(); })
      .Check([&] {
        DocWindow& d = Doc();
        EXPECT_EQ(d.Caption, "Maintain M TAB[ 1], (Documentation)");
        EXPECT_EQ(d.line[0]->Text(), "Maintains the customers of the car rental.");
        EXPECT_EQ(d.line[1]->Text(), "Button 1 finds a customer in the customer list.");
        EXPECT_EQ(d.line[2]->Text(), "");
        EXPECT_FALSE(Form().Enabled());
        EXPECT_EQ(forms::ActiveControl(), d.line[0]);
        EXPECT_EQ(design::StatusBarInfo(),
                  "  Edit record attributes, when ready close this form with ReturnToMainForm");
      })
      .Do("line 3", [&] { Doc().line[2]->SetFocus(); })
      .Type("Rentals are kept elsewhere.")
      // Its first function button takes the lines into the module's DATA
      // and opens nothing.
      .Do("function 1", [&] {
        Doc().func[0]->SetEnabled(true);
        Doc().func[0]->Press();
      })
      .Check([&] {
        EXPECT_EQ(mtbma_ms_GetBufferValue("DATA", kGeneral, "handbook_text_3", 0), "Rentals are kept elsewhere.");
        EXPECT_EQ(forms::ActiveForm(), &Doc());
      })
      // A related read for the window keeps its lines, and its activation
      // reads through the same routine.
      .Do("line 4", [&] { Doc().line[3]->SetFocus(); })
      .Type("Returns are kept too.")
      .Do("related read", [&] {
        mtbma_ms_SetBufferValue("DATA", "qvd_libdef_relations", "comment_text", 0, "");
        mtbma_ms_CallGetRecord("READ_RELATED", 0, "qvd_libdef_relations", 1);
      })
      .Check([&] {
        EXPECT_EQ(mtbma_ms_GetBufferValue("DATA", "qvd_libdef_relations", "comment_text", 0), "Customers");
        EXPECT_EQ(mtbma_ms_GetBufferValue("DATA", kGeneral, "handbook_text_4", 0), "Returns are kept too.");
        EXPECT_EQ(Doc().line[3]->Text(), "Returns are kept too.");
        EXPECT_EQ(MtabFamily().call_get_record, &mtbma_ms_CallGetRecord);
      })
      .Do("ok", [&] { Doc().com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_TRUE(Form().Enabled());
        EXPECT_EQ(mtbma_ms_GetBufferValue("DATA", kGeneral, "handbook_text_3", 0), "Rentals are kept elsewhere.");
      })
      .Do("select", [&] { Replace(Form().bas__description)(); })
      .Type("Clients")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT description FROM qvd_screen_general WHERE module_name = 'CUSTMAS'"),
                  std::vector<std::string>{"Clients"});
        EXPECT_EQ(Query("SELECT handbook_text_3 FROM qvd_screen_general WHERE module_name = 'CUSTMAS'"),
                  std::vector<std::string>{"Rentals are kept elsewhere."});
        EXPECT_EQ(Query("SELECT programmer_date FROM qvd_screen_general WHERE module_name = 'CUSTMAS'"),
                  std::vector<std::string>{"970602"});
        EXPECT_EQ(Query("SELECT storage_code FROM qvd_screen_general WHERE module_name = 'CUSTMAS'"),
                  std::vector<std::string>{"Y"});
        EXPECT_EQ(appservices::gVsCurrModule, "CUSTMAS");
        EXPECT_EQ(appservices::GenerationCandidates(), std::vector<std::string>{"CUSTMAS"});
        // The generation status window keeps the candidate, loaded unseen.
        EXPECT_EQ(Candidates(), std::vector<std::string>{"CUSTMAS"});
        EXPECT_FALSE(project_files::prj_progress().Visible());
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__module_name);
        EXPECT_EQ(design::StatusBarInfo(),
                  "  Enter a Id or browse with First/Prev/Next/Last, then press TAB to edit the record");
      });

  // A new module: its name in the key field, the attributes by TAB.
  user.Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("ordmas")
      .Check([&] { EXPECT_EQ(Form().bas__module_name.Text(), "ORDMAS"); })
      .Tab()
      .Check([&] {
        MtabForm& f = Form();
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__description);
        EXPECT_EQ(f.bas__module_name.Text(), "ORDMAS");
        EXPECT_EQ(f.bas__description.Text(), "");
        EXPECT_EQ(f.bas__storage_code.Value(), 1);
        EXPECT_EQ(f.bas__design_version.Text(), "3.1");
        EXPECT_EQ(f.bas__programmer_date.Text(), TodayShort());
        EXPECT_TRUE(f.bas__table_name.Enabled());
        EXPECT_TRUE(f.Func(1).Enabled());
        EXPECT_FALSE(f.com_delete.Enabled());
        EXPECT_EQ(appservices::gVsCurrModule, "");
      })
      .Type("Orders")
      .Tab()
      .Type("abc")
      .Tab()
      .Tab()
      .Type("ORDmas")
      .Check([&] { EXPECT_EQ(Form().bas__pc_shortname.Text(), "ordmas"); })
      .Tab()
      .Type("nosuch")
      .Tab()
      .Answer(vbOK,
              "Table Name NOSUCH does not exist in the database or is not defined with a primary key.\n\nEntered "
              "name must be a database table or single-table view defined in the Dictionary with a primary key.")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
        EXPECT_EQ(mtbma_ms_GetBufferValue("VALID", kGeneral, "table_name", 0), "N");
      })
      // The base table from the Find Table window.
      .Do("find table", [&] { Form().Func(1).UserClick(); })
      .Check([&] {
        find::FindWindow& w = *find::Finder("tabfi")->window;
        EXPECT_EQ(w.grd_stab.TextMatrix(2, 1), "CUSTOMER");
      })
      .Do("choose row 2", [&] { find::Finder("tabfi")->window->grd_stab.SetRow(2); })
      .Do("OK", [&] { find::Finder("tabfi")->window->com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_TRUE(Form().Enabled());
        EXPECT_EQ(Form().bas__table_name.Text(), "CUSTOMER");
        EXPECT_EQ(Form().SR01_comment_text.Text(), "Customers");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
      })
      .Tab()
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, kNewModuleGuidance);
  FinishDefineForm(user, "ORDMAS")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT build_block FROM qvd_screen_general WHERE module_name = 'ORDMAS'"),
                  std::vector<std::string>{"M_TAB"});
        EXPECT_EQ(Query("SELECT pc_shortname FROM qvd_screen_general WHERE module_name = 'ORDMAS'"),
                  std::vector<std::string>{"ordmas"});
        EXPECT_EQ(Query("SELECT panel_name FROM qvd_screen_panels WHERE module_name = 'ORDMAS' ORDER BY panel_name"),
                  (std::vector<std::string>{"WOLK_PC_DBOX_BP", "WOLK_PC_DBOX_E1", "WOLK_PC_DBOX_E2", "WOLK_PC_DBOX_E3",
                                            "WOLK_PC_DBOX_E4", "WOLK_PC_DBOX_E5", "WOLK_PC_DBOX_E6", "WOLK_PC_DBOX_E7",
                                            "WOLK_PC_DBOX_E8"}));
        EXPECT_EQ(Candidates(), (std::vector<std::string>{"CUSTMAS", "ORDMAS"}));
        EXPECT_EQ(Query("SELECT module_name FROM qvd_screen_general_2 WHERE module_name = 'ORDMAS'"),
                  std::vector<std::string>{"ORDMAS"});
        EXPECT_EQ(appservices::gVsCurrModule, "ORDMAS");
        EXPECT_EQ(appservices::gVsCurrBuildBlock, "M_TAB");
      })
      // Browsing: first, then the next module.
      .Do("first", [&] { Form().com_first.UserClick(); })
      .Check([&] { EXPECT_EQ(Form().bas__module_name.Text(), "CUSTMAS"); })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__module_name.Text(), "ORDMAS");
        EXPECT_EQ(Form().bas__description.Text(), "Orders");
        EXPECT_EQ(appservices::gVsCurrModule, "ORDMAS");
        EXPECT_FALSE(Form().bas__table_name.Enabled());
      })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Answer(vbOK, "No more records.")
      // Deleted after the where-used check: refused while another module
      // names it, done once nothing does.
      .Do("used", [&] { Query("UPDATE qvd_screen_general SET print_form = 'ORDMAS' WHERE module_name = 'CUSTMAS'"); })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, kDeleteQuestion)
      .Answer(vbOK, "Deletion of module ORDMAS is not allowed.\n\nIs called from module CUSTMAS.")
      .Check([&] {
        EXPECT_EQ(Query("SELECT module_name FROM qvd_screen_general WHERE module_name = 'ORDMAS'"),
                  std::vector<std::string>{"ORDMAS"});
      })
      .Do("unused", [&] { Query("UPDATE qvd_screen_general SET print_form = ' ' WHERE module_name = 'CUSTMAS'"); })
      // A beep comes before the question.
      .Do("beeps so far", [&] { beeps = forms::GetJournal().Texts(forms::JournalKind::Beep).size(); })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbNo, kDeleteQuestion)
      .Check([&] { EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Beep).size(), beeps + 1); })
      // A delete that fails has written the check boxes as stored.
      .Do("a table the delete cannot reach", [&] { Query("ALTER TABLE qvd_screen_panels RENAME TO qvd_screen_panels_x"); })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, kDeleteQuestion)
      .AnswerStartingWith(vbOK, "Call to DeleteRecord failed")
      .AnswerStartingWith(vbOK, "Delete operation failed.")
      .Check([&] {
        for (const char* column : {"storage_code", "modify_code", "delete_code"}) {
          const std::string v = mtbma_ms_GetBufferValue("DATA", kGeneral, column, 0);
          EXPECT_TRUE(v == "Y" || v == "N") << column << " " << v;
        }
      })
      .Do("the table back", [&] { Query("ALTER TABLE qvd_screen_panels_x RENAME TO qvd_screen_panels"); })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, kDeleteQuestion)
      .Check([&] {
        for (const char* table : {"qvd_screen_general", "qvd_screen_panels", "qvd_screen_general_2"})
          EXPECT_TRUE(Query(std::string("SELECT module_name FROM ") + table + " WHERE module_name = 'ORDMAS'").empty())
              << table;
        EXPECT_EQ(Form().bas__module_name.Text(), "ORDMAS");
        EXPECT_EQ(Form().bas__description.Text(), "");
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(appservices::gVsCurrModule, "");
        EXPECT_EQ(Candidates(), std::vector<std::string>{"CUSTMAS"});
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbOK, "Record does not exist.")
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The other user's change is never overwritten; a module of another
// building block is not taken into the attributes; Cancel in the
// documentation window hands back the lines as they were.
// A read that comes back with the status word of an unexpected error says
// so with the window's own text; the form keeps the module it showed.
TEST_F(MtabFormTest, AReadLeftWithAnUnexpectedErrorSaysSo) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::string middleware;
  Properties(user, "CUSTMAS")
      .Do("next without a data call", [&] {
        middleware = appservices::gVsMiddleware;
        appservices::gVsMiddleware = "OTHER";
        design::gVsIoStatus = "UNEXP_ERROR";
        Form().com_next.UserClick();
      })
      .Answer(vbOK, "Unexpected error.: UNEXP_ERROR")
      .Check([&] {
        appservices::gVsMiddleware = middleware;
        EXPECT_EQ(Form().bas__module_name.Text(), "CUSTMAS");
        EXPECT_EQ(Form().bas__description.Text(), "Customer maintenance");
      });
  Start(user);
}

// The undo gives the focus to the application's remembered field when that
// shows what the window's last focused field shows after the undo, whichever
// field it is; a field showing something else keeps the focus where it is.
TEST_F(MtabFormTest, UndoFocusesTheRememberedFieldThatShowsTheSameValue) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  // The remembered field, and whether the undo focuses it.
  const std::pair<const char*, bool> cases[] = {
      {"bas__program_name", true}, {"bas__description", false}, {"bas__screen_heading", true}};
  Properties(user, "CUSTMAS");
  for (const auto& c : cases) {
    user.Do("heading", [&] { Form().bas__screen_heading.SetFocus(); })
        .Do("select", [&] { Replace(Form().bas__screen_heading)(); })
        .Type("Clients")
        // As another window's field would leave it.
        .Do("another field remembered", [&] { appservices::gVoFocusField = Form().Find(c.first); })
        .Menu(frame->M("edit_menu"))
        .Menu(frame->M("edit_com_undo"))
        .Check([&] {
          SCOPED_TRACE(c.first);
          EXPECT_EQ(Form().bas__screen_heading.Text(), "Customers");
          EXPECT_EQ(forms::ActiveControl(), c.second ? Form().Find(c.first) : &Form().bas__screen_heading);
        });
  }
  user.Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The three check boxes shown from DATA: a whole number sets them (0
// clears, any other ticks), any other text leaves them as they were; taken
// back, each key holds exactly "-1" or "0".
TEST_F(MtabFormTest, CheckBoxesTakeNumbersAndKeepTheirStateForOtherTexts) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTMAS").Check([&] {
    struct Case {
      const char* text;
      int before, after;
    };
    const Case cases[] = {
        {"-1", 0, 1}, {"0", 1, 0}, {"1", 0, 1},  {"2", 0, 1},  {"00", 1, 0}, {"Y", 0, 0}, {"Y", 1, 1},
        {"N", 1, 1},  {"N", 0, 0}, {"", 1, 1},   {"", 0, 0},   {"x1", 0, 0}, {"-", 1, 1},
    };
    MtabForm& f = Form();
    for (forms::CheckBox* box : {&f.bas__storage_code, &f.bas__modify_code, &f.bas__delete_code}) {
      const std::string column = box->name().substr(5);
      for (const Case& c : cases) {
        SCOPED_TRACE(column + " \"" + c.text + "\" from " + std::to_string(c.before));
        box->SetValue(c.before);
        mtbma_ms_SetBufferValue("DATA", kGeneral, column, 0, c.text);
        mtbma_ms_DataToScreen(0);
        EXPECT_EQ(box->Value(), c.after);
        mtbma_ms_ScreenToData(0);
        EXPECT_EQ(mtbma_ms_GetBufferValue("DATA", kGeneral, column, 0), c.after ? "-1" : "0");
      }
    }
  });
  Start(user);
}

// The hidden buttons of a master-table window carry their own captions.
// The window as it loads: its working area and place from the markers,
// each control where the window's design puts it (in twips, in its
// container), the second window one title bar lower and further right,
// and a window opened from another window 90 right of and 285 below it.
TEST_F(MtabFormTest, TheWindowIsLaidOutAsDesigned) {
  const std::vector<appservices::testing::LaidOut> boxes = {
      {"key_frame", "", 30, 30, 8595, 690},
      {"pan_browse", "", 6975, 180, 1545, 465},
      {"com_first", "pan_browse", 45, 45, 375, 375},
      {"com_prev", "pan_browse", 405, 45, 375, 375},
      {"com_next", "pan_browse", 765, 45, 375, 375},
      {"com_last", "pan_browse", 1125, 45, 375, 375},
      {"attr_frame", "", 45, 690, 8580, 2985},
      {"pan_comm_2", "", 0, 3690, 8745, 465},
      {"com_close", "pan_comm_2", 90, 45, 1140, 375},
      {"com_save", "pan_comm_2", 1305, 45, 1140, 375},
      {"com_delete", "pan_comm_2", 2520, 45, 1140, 375},
      {"com_ext_1_alt", "pan_comm_2", 3810, 45, 1785, 375},
      {"pan_comm_1", "", 0, 3735, 8745, 465},
      {"com_ext_1", "pan_comm_1", 90, 30, 1785, 375},
      {"shape_size_wh", "", 0, 4275, 8700, 240},
      {"shape_size_tl", "", 90, 4560, 1455, 240},
      {"shape_size_tl_called", "", 90, 4560, 1005, 240},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTMAS")
      .Check([&] {
        MtabForm& f = Form();
        EXPECT_EQ(std::tuple(f.Left, f.Top, f.ScaleWidth(), f.ScaleHeight()), std::tuple(90, 285, 8700, 4275));
        appservices::testing::ExpectLaidOut(f, boxes);
        const std::pair<forms::CommandButton*, const char*> captions[] = {
            {&f.com_close, "&Close"}, {&f.com_save, "Save"}, {&f.com_delete, "De&lete"},
            {&f.com_ext_1_alt, "D&ocumentation..."}};
        for (auto [button, caption] : captions) EXPECT_EQ(button->Caption, caption) << button->name();
        // The row holds no Help button: F1 opens the window's help.
        EXPECT_FALSE(f.com_helpF1.Visible());
        // The key frame holds the label and the key field, no Guide Me
        // panel.
        std::vector<std::string> in_key_frame;
        for (forms::Control* c : f.Controls())
          if (c->container() == &f.key_frame && c->Visible()) in_key_frame.push_back(c->name());
        EXPECT_EQ(in_key_frame, (std::vector<std::string>{"t_bas__module_name", "bas__module_name"}));
        EXPECT_FALSE(f.com_guide.Visible());
        // The hidden buttons lie outside the working area.
        EXPECT_GE(f.picture_hide_buttons.Left, 8685);
        for (int i = 2; i <= 8; ++i) {
          EXPECT_GE(f.Func(i).Top, 4275) << i;
          EXPECT_GE(f.Find("com_ext_" + std::to_string(i))->Top, 4275) << i;
        }
      })
      // Alt+G shows no guide.
      .Key('G', forms::vbAltMask)
      .Check([&] {
        EXPECT_EQ(forms::ActiveForm(), &Form());
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__description);
      })
      .Do("second", [] { mtbma_ms_OpenForm("", 0, "WOLK_TOP_MENU", nullptr); })
      .Check([&] {
        appservices::testing::ExpectOpenedAt(Form(1), 90, 285, 8700, 4275);
      })
      .Do("called", [&] { mtbma_ms_OpenForm("colma_mB", 0, "Maintain Column[ 1]", &Form(1)); })
      .Check([&] {
        MtabForm& f = Form(2);
        EXPECT_EQ(f.Caption, "Maintain Column[ 1], (Maintain MTAB)");
        EXPECT_EQ(std::tuple(f.Left, f.Top, f.ScaleWidth(), f.ScaleHeight()),
                  std::tuple(Form(1).Left + 90, Form(1).Top + 285, 8700, 4275));
      });
  Start(user);
}

// The documentation window: each line in a panel of its own; its popup
// offers the commands of the function buttons that can be pressed, the
// first as Find Table.
TEST_F(MtabFormTest, TheDocumentationLinesStandInPanelsAndThePopupOffersTheButtons) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto popup = [this](bool offered) {
    return [this, offered](forms::MenuItem& menu) -> forms::MenuItem* {
      EXPECT_EQ(menu.name(), "mtab_ext_popup_menu");
      forms::MenuItem& find = frame->M("mtab_ext_popup_com_func_1");
      EXPECT_EQ(find.Enabled() && find.Visible(), offered);
      EXPECT_EQ(frame->M("mtab_ext_popup_sep_1").Visible(), offered);
      if (offered) EXPECT_EQ(find.Caption, "Find Table");
      EXPECT_FALSE(frame->M("mtab_ext_popup_com_func_2").Enabled());
      return nullptr;
    };
  };
  Properties(user, "CUSTMAS")
      .Do("documentation", [&] { Form().com_ext_1_alt.UserClick(); })
      .Check([&] {
        for (int i = 1; i <= 7; ++i) {
          forms::Control* panel = Doc().Find("Pan_bas__handbook_text_" + std::to_string(i));
          ASSERT_NE(panel, nullptr) << i;
          EXPECT_EQ(panel->container(), &Doc().attr_frame) << i;
          EXPECT_EQ(Doc().line[static_cast<std::size_t>(i - 1)]->container(), panel) << i;
          EXPECT_EQ(panel->Top, 420 + 300 * (i - 1)) << i;
        }
        EXPECT_EQ(forms::ActiveControl(), Doc().line[0]);
      })
      .Do("right on the lines", [&] { Doc().attr_frame.UserClick(forms::vbRightButton); })
      .ChoosePopup("buttons disabled", popup(false))
      .Do("a pressable button", [&] {
        Doc().func[0]->SetEnabled(true);
        Doc().func[0]->SetVisible(true);
      })
      .Do("right again", [&] { Doc().attr_frame.UserClick(forms::vbRightButton); })
      .ChoosePopup("button 1 enabled", popup(true))
      .Do("cancel", [&] { Doc().com_skip_value.UserClick(); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

TEST_F(MtabFormTest, TheHiddenButtonsCarryTheirOwnCaptions) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTMAS")
      .Check([&] {
        MtabForm& f = Form();
        const std::pair<forms::CommandButton*, const char*> captions[] = {
            {&f.com_escape, "ESC"}, {&f.com_default, "DEF"}, {&f.com_show_calling_form, "CF"},
            {&f.com_attributes, "at"}, {&f.com_extattr, "ea"}, {&f.com_undo, "ur"},
            {&f.com_help, "fh"}, {dynamic_cast<forms::CommandButton*>(f.Find("com_ext_2")), "EF2"},
            {dynamic_cast<forms::CommandButton*>(f.Find("com_ext_8")), "EF8"},
            {&f.Func(2), "C2"}, {&f.Func(8), "C8"}};
        for (auto [button, caption] : captions) {
          ASSERT_NE(button, nullptr) << caption;
          EXPECT_EQ(button->Caption, caption) << button->name();
        }
      });
  Start(user);
}

// The right button on the form offers what the area and mode allow: in the
// attributes of a stored module the record commands and the documentation
// but no Find Table; in the key area the attributes instead; in a new
// module's attributes Find Table but no delete.
TEST_F(MtabFormTest, TheRightButtonOffersWhatTheAreaAndModeAllow) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  struct Offer {
    const char* item;
    bool on;
  };
  auto offers = [this](std::string label, std::vector<Offer> expected, std::string find_caption) {
    return [this, label, expected, find_caption](forms::MenuItem& menu) -> forms::MenuItem* {
      EXPECT_EQ(menu.name(), "mtab_popup_menu") << label;
      for (const Offer& o : expected) {
        forms::MenuItem& item = frame->M(o.item);
        EXPECT_EQ(item.Enabled() && item.Visible(), o.on) << label << " " << o.item;
      }
      EXPECT_EQ(frame->M("mtab_popup_sep_5").Visible(), !find_caption.empty()) << label;
      if (!find_caption.empty()) EXPECT_EQ(frame->M("mtab_popup_com_func_1").Caption, find_caption) << label;
      EXPECT_EQ(appservices::gVoPopupForm, &Form()) << label;
      return nullptr;
    };
  };
  const std::vector<Offer> update = {
      {"mtab_popup_com_first", true},       {"mtab_popup_com_prev", true},  {"mtab_popup_com_next", true},
      {"mtab_popup_com_last", true},        {"mtab_popup_com_delete", true}, {"mtab_popup_com_save", true},
      {"mtab_popup_com_undo", true},        {"mtab_popup_com_ext_1", true}, {"mtab_popup_com_attributes", false},
      {"mtab_popup_com_close", true},       {"mtab_popup_com_help", true},  {"mtab_popup_com_func_1", false}};
  const std::vector<Offer> key = {
      {"mtab_popup_com_first", true},      {"mtab_popup_com_delete", true}, {"mtab_popup_com_attributes", true},
      {"mtab_popup_com_save", false},      {"mtab_popup_com_undo", false},  {"mtab_popup_com_ext_1", false},
      {"mtab_popup_com_close", true},      {"mtab_popup_com_help", true},   {"mtab_popup_com_func_1", false}};
  const std::vector<Offer> insert = {
      {"mtab_popup_com_delete", false}, {"mtab_popup_com_save", true},  {"mtab_popup_com_ext_1", true},
      {"mtab_popup_com_attributes", false}, {"mtab_popup_com_func_1", true}};
  Properties(user, "CUSTMAS")
      .Check([&] { EXPECT_EQ(State().FormMode, "UPDATE"); })
      .Do("right on the attributes", [&] { Form().attr_frame.UserClick(forms::vbRightButton); })
      .ChoosePopup("update", offers("update", update, ""))
      .Check([&] { EXPECT_EQ(frame->M("mtab_popup_com_ext_1").Caption, "Documentation..."); })
      // Documentation... opens the module's documentation window.
      .Do("right again", [&] { Form().attr_frame.UserClick(forms::vbRightButton); })
      .ChoosePopup("documentation", [this](forms::MenuItem&) { return &frame->M("mtab_popup_com_ext_1"); })
      .Check([&] {
        EXPECT_TRUE(Doc().Visible());
        EXPECT_EQ(Doc().Caption, "Maintain M TAB[ 1], (Documentation)");
      })
      .Do("cancel", [&] { Doc().com_skip_value.UserClick(); })
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("NEWPOP")
      .Tab()
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_TRUE(Form().Func(1).Enabled());
      })
      .Do("right on the operations", [&] { Form().Frame3D1.UserClick(forms::vbRightButton); })
      .ChoosePopup("insert", offers("insert", insert, "Find Table..."))
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Check([&] {
        EXPECT_EQ(State().FocusArea, "KEY");
        EXPECT_EQ(State().FormMode, "SHOW");
      })
      .Do("right on the form", [&] { Form().MouseDown.Invoke(forms::vbRightButton, 0, 0, 0); })
      .ChoosePopup("key", offers("key", key, ""))
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// Field help: the short name's third line names the open project's file
// kind as the field gets the focus; the table name shows its five lines.
TEST_F(MtabFormTest, FieldHelpNamesTheProjectFileKindAndSkipsEmptyLines) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::string kind;
  Properties(user, "CUSTMAS")
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("NEWHELP")
      .Tab()
      .Do("a MAK project", [&] {
        ASSERT_EQ(State().FormMode, "INSERT");
        kind = project_files::gVsProjectFileKind;
        project_files::gVsProjectFileKind = "MAK";
        Form().bas__pc_shortname.SetFocus();
      })
      .Check([&] {
        EXPECT_EQ(appservices::gVsHelpLabel, "Short Name");
        EXPECT_EQ(appservices::gVsCurrField, "mtbma_mf_bas__pc_shortname 0");
        EXPECT_EQ(appservices::gVsFuncEnabled1, "Y");
        EXPECT_EQ(appservices::gVsFuncEnabled2, "N");
      })
      .Do("help", [&] { Form().com_help.UserClick(); })
      .Answer(vbOK,
              "Short name for the Design Module.\rUsed in the generated client source files.\rThis name is used in "
              "the project MAK file for source file references.\r")
      .Do("table name", [&] {
        project_files::gVsProjectFileKind = kind;
        appservices::gVsSkipFieldCheck = "Y";
        Form().bas__table_name.SetFocus();
      })
      .Check([&] {
        EXPECT_EQ(appservices::gVsHelpLabel, "Table Name");
        EXPECT_EQ(State().LookupTable, "qvd_libdef_relations");
      })
      .Do("help", [&] { Form().com_help.UserClick(); })
      .Answer(vbOK,
              "Name of Base Table used in the Design Module.\rNot modifiable.\rAll columns used in the module must "
              "be accessable from the\rbasetable (directly or indirectly through foreign key connections).\rCan be "
              "a DB table or a single-table DB view.\r")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name); })
      // The key field offers no look-up: the table's is forgotten.
      .Do("module name", [&] {
        appservices::gVsSkipFieldCheck = "Y";
        Form().bas__module_name.SetFocus();
      })
      .Check([&] {
        EXPECT_EQ(appservices::gVsHelpLabel, "Module Name");
        EXPECT_EQ(State().LookupTable, "");
      });
  Start(user);
}

TEST_F(MtabFormTest, RefusalsKeepWhatIsStored) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTMAS")
      .Do("documentation", [&] { Form().com_ext_1_alt.UserClick(); })
      .Do("select", [&] { Replace(*Doc().line[0])(); })
      .Type("Scrapped")
      .Do("cancel", [&] { Doc().com_skip_value.UserClick(); })
      .Check([&] {
        EXPECT_EQ(mtbma_ms_GetBufferValue("DATA", kGeneral, "handbook_text_1", 0),
                  "Maintains the customers of the car rental.");
        EXPECT_TRUE(Form().Enabled());
      })
      .Do("select", [&] { Replace(Form().bas__description)(); })
      .Type("Mine")
      .Do("other user", [&] {
        Query("UPDATE qvd_screen_general SET handbook_text_7 = 'Theirs' WHERE module_name = 'CUSTMAS'");
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Form().bas__description.Text(), "Mine");
        EXPECT_EQ(Query("SELECT description FROM qvd_screen_general WHERE module_name = 'CUSTMAS'"),
                  std::vector<std::string>{"Customer maintenance"});
        EXPECT_EQ(Query("SELECT handbook_text_7 FROM qvd_screen_general WHERE module_name = 'CUSTMAS'"),
                  std::vector<std::string>{"Theirs"});
      })
      // Back to the key: the question, then the stored row again.
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Answer(vbYes, "Do you want to leave Attributes without saving current record?")
      .Check([&] { EXPECT_EQ(State().FormMode, "SHOW"); })
      .Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("CUSTLST")
      .Do("attributes", [&] { Form().com_attributes.UserClick(); })
      .Answer(vbOK, "Design Module CUSTLST.\n\nThis Module already exist as S_TAB building block.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Form().bas__description.Text(), "Customer maintenance");
        EXPECT_EQ(Form().bas__module_name.Text(), "CUSTMAS");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__module_name);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A window loaded other than through the support module opens a regular
// window in its place the way the menus do: the field that has the focus
// in the window before skips its check as the focus leaves it.
TEST_F(MtabFormTest, AWindowLoadedByItselfOpensARegularOneAndSkipsTheFocusedFieldsCheck) {
  std::unique_ptr<MtabForm> stray;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTMAS")
      .Do("select", [&] { Replace(Form().bas__programmer_date)(); })
      .Type("310299")
      .Do("load a stray window", [&] {
        ASSERT_EQ(appservices::gVsOpeningForm, "N");
        stray = std::make_unique<MtabForm>();
        stray->Show();
      })
      .Check([&] {
        EXPECT_FALSE(stray->Loaded());
        ASSERT_EQ(mtbma_ms().mVoForms.size(), 2u);
        EXPECT_TRUE(Form(1).Loaded());
        EXPECT_EQ(Form(1).Caption, "Maintain M TAB[ 2]");
        EXPECT_EQ(forms::ActiveForm(), &Form(1));
        // The date was left unchecked, as typed.
        EXPECT_EQ(Form().bas__programmer_date.Text(), "310299");
        EXPECT_EQ(State().FormMode, "UPDATE");
        // The new window waits in its key area, as its activation left it.
        EXPECT_EQ(forms::ActiveControl(), &Form(1).bas__module_name);
        EXPECT_EQ(State(1).FocusArea, "KEY");
        EXPECT_EQ(appservices::gVsCurrField, "mtbma_mf_bas__module_name 1");
      })
      .Do("close the second", [&] { Form(1).com_close.UserClick(); })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .AnswerStartingWith(vbYes, "Form: Maintain M TAB[ 1].");
  Start(user);
}

// A window opened with no module waits with its key field focused, and the
// key's leaving check is due: a command given next checks the key first.
TEST_F(MtabFormTest, AFreshWindowChecksItsEmptyKeyBeforeACommand) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open with no current module", [] {
        appservices::gVsProject = "ORDERS";
        appservices::gVsCurrModule = "";
        appservices::gVsCurrBuildBlock = "M_TAB";
        mtbma_ms_OpenForm("NAVIGATOR", 0, "WOLK_TOP_MENU", appservices::gVoMdiFrame);
      })
      .Check([&] {
        EXPECT_EQ(State().FocusArea, "KEY");
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__module_name);
        EXPECT_EQ(Form().bas__module_name.Text(), "");
        EXPECT_EQ(appservices::gVsFieldCheck, "Y");
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "N");
        EXPECT_EQ(appservices::gVsPendingCommand, "");
      })
      .Menu(frame->M("edit_menu"))
      .Menu(frame->M("edit_com_attributes"))
      .Answer(vbOK, "Module Name is Mandatory.")
      .Check([&] {
        EXPECT_EQ(State().FocusArea, "KEY");
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(mtbma_ms_GetBufferValue("VALID", kGeneral, "module_name", 0), "N");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// "Documentation..." chosen from the record popup while a checked field has
// the focus: the command waits for the field's check, whose leave opens the
// documentation window; that window is active with its first line focused
// and takes typing, and its OK hands the lines back.
TEST_F(MtabFormTest, DocumentationFromThePopupDuringAFieldsLeaveOpensAWindowThatTakesTheFocus) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTMAS")
      .Do("design date", [&] { Form().bas__programmer_date.SetFocus(); })
      .Check([&] { EXPECT_EQ(appservices::gVsFieldCheck, "Y"); })
      .Do("right on the attributes", [&] { Form().attr_frame.UserClick(forms::vbRightButton); })
      .ChoosePopup("documentation", [this](forms::MenuItem&) { return &frame->M("mtab_popup_com_ext_1"); })
      .Check([&] {
        EXPECT_TRUE(Doc().Visible());
        EXPECT_EQ(forms::ActiveForm(), &Doc());
        EXPECT_EQ(forms::ActiveControl(), Doc().line[0]);
        EXPECT_EQ(appservices::gVsPendingCommand, "");
      })
      .Tab()
      .Tab()
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), Doc().line[2]); })
      .Type("Kept from the popup.")
      .Do("ok", [&] { Doc().com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_FALSE(Doc().Visible());
        EXPECT_EQ(mtbma_ms_GetBufferValue("DATA", kGeneral, "handbook_text_3", 0), "Kept from the popup.");
      })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .AnswerStartingWith(vbYes, "Form: ");
  Start(user);
}

// The form's arrays and flags under the names the design-module windows
// use for them are the same objects.
TEST(MtabNamesTest, TheOtherNamesAreTheSameObjects) {
  EXPECT_EQ(&appservices::gVsFindJustClosed, &appservices::gVsFindClosed);
  EXPECT_EQ(&appservices::gVsAttrFromField, &appservices::gVsEnterFromField);
  EXPECT_EQ(&gVtMtbmaState, &mtbma_ms().mVtFormState);
  EXPECT_EQ(&gVoMtbmaForms, &mtbma_ms().mVoForms);
  EXPECT_EQ(&gVoMtbmaFocusCtl, &mtbma_ms().mVoLastFocus);
}

// The pointer over the window or its frames shows the instance's status
// text again, through the window's status routine, for the scope "all"
// only.
TEST_F(MtabFormTest, ThePointerShowsTheInstancesStatusTextAgain) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  const std::string update = "  Edit record attributes (Update mode)";
  Properties(user, "CUSTMAS");
  for (const char* where : {"form", "key_frame", "attr_frame"}) {
    const std::string w = where;
    user.Do("status elsewhere", [] { design::SetStatusBarInfo("elsewhere"); })
        .Do("the pointer over " + w, [&, w] {
          MtabForm& f = Form();
          if (w == "form") {
            f.RaiseWith(f.MouseMove, "MouseMove", "0", 0, 0, 120, 120);
          } else {
            forms::Frame& frame = w == "key_frame" ? f.key_frame : f.attr_frame;
            frame.RaiseWith(frame.MouseMove, "MouseMove", "0", 0, 0, 120, 120);
          }
        })
        .Check([&, w] { EXPECT_EQ(design::StatusBarInfo(), update) << w; });
  }
  user.Do("status elsewhere", [] { design::SetStatusBarInfo("elsewhere"); })
      .Do("scope ALL", [&] { Form().ShowStatusText("ALL", 0); })
      .Check([] { EXPECT_EQ(design::StatusBarInfo(), "elsewhere"); })
      .Do("scope all", [&] { Form().ShowStatusText("all", 0); })
      .Check([&] { EXPECT_EQ(design::StatusBarInfo(), update); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The checks on leaving a field of a new module, and the save's own
// checks: the last that fails is the one told.
TEST_F(MtabFormTest, ANewModulesFieldsAreCheckedOnLeavingAndBeforeTheSave) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTMAS")
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Check([&] { EXPECT_EQ(State().FormMode, "SHOW"); })
      .Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("NEWONE")
      .Tab()
      .Check([&] { EXPECT_EQ(State().FormMode, "INSERT"); })
      .Tab()
      .Tab()
      .Do("select", [&] { Replace(Form().bas__programmer_date)(); })
      .Type("310299")
      .Tab()
      .Answer(vbOK, "Invalid date.")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__programmer_date);
        EXPECT_EQ(Form().bas__programmer_date.Text(), TodayShort());
        EXPECT_EQ(mtbma_ms_GetBufferValue("VALID", kGeneral, "programmer_date", 0), "N");
      })
      .Do("select", [&] { Replace(Form().bas__programmer_date)(); })
      .Type("290200")
      .Tab()
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__pc_shortname);
        EXPECT_EQ(mtbma_ms_GetBufferValue("VALID", kGeneral, "programmer_date", 0), "Y");
      })
      .Type("CUSTMAS")
      .Tab()
      .Answer(vbOK, "Short Name must be unique.\nEntered name already exist for module CUSTMAS.")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__pc_shortname);
        // The refused name stays for correction.
        EXPECT_EQ(Form().bas__pc_shortname.Text(), "custmas");
        EXPECT_EQ(mtbma_ms_GetBufferValue("VALID", kGeneral, "pc_shortname", 0), "N");
      })
      // Left again for the save, it is refused again and nothing is saved.
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Short Name must be unique.\nEntered name already exist for module CUSTMAS.")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__pc_shortname);
        EXPECT_EQ(Form().bas__pc_shortname.Text(), "custmas");
        EXPECT_EQ(State().FormMode, "INSERT");
      })
      // Emptied: no message until the save.
      .Do("empty", [&] { Form().bas__pc_shortname.SetText(""); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Table Name is Mandatory.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
        EXPECT_TRUE(Query("SELECT module_name FROM qvd_screen_general WHERE module_name = 'NEWONE'").empty());
      })
      .Type("CUSTOMER")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Short Name is Mandatory.")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__pc_shortname); })
      .Do("select", [&] { Replace(Form().bas__pc_shortname)(); })
      .Type("newone")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, kNewModuleGuidance);
  FinishDefineForm(user, "NEWONE")
      .Check([&] {
        EXPECT_EQ(Query("SELECT programmer_date FROM qvd_screen_general WHERE module_name = 'NEWONE'"),
                  std::vector<std::string>{"000229"});
        EXPECT_EQ(Query("SELECT table_name FROM qvd_screen_general WHERE module_name = 'NEWONE'"),
                  std::vector<std::string>{"CUSTOMER"});
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A multi-table view chosen in the Find Table window: its row is read and
// then the table name takes the focus, so Enter checks the table before
// the save it asks for, and neither Enter nor Save stores the refused table.
TEST_F(MtabFormTest, AMultiTableViewFromTheFinderIsRefusedBeforeAnySave) {
  const std::string refusal =
      "Table Name CUSTOMER is a multi-table View.\nOnly single-table Views can be used as base table.";
  auto saved = [&] { return Query("SELECT module_name FROM qvd_screen_general WHERE module_name = 'NEWVIEW'"); };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTMAS")
      .Do("CUSTOMER as a view of two tables", [&] {
        ASSERT_TRUE(AnotherUser().Exec("UPDATE qvd_libdef_relations SET table_type = 'V' WHERE table_name = 'CUSTOMER'"));
        ASSERT_TRUE(AnotherUser().Exec(
            "INSERT INTO qvd_libdef_views (view_name, table_name, comment_text, description, cre_date, mod_date, "
            "cre_sign, mod_sign, single_table, latest_update) VALUES ('CUSTOMER', 'CUSTOMER', 'Customers', 'Two', "
            "'970602', '970602', 'ABC', 'ABC', 'N', '1997-06-02 10:00:00')"));
      })
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("NEWVIEW")
      .Tab()
      .Check([&] { ASSERT_EQ(State().FormMode, "INSERT"); })
      .Do("short name", [&] { Form().bas__pc_shortname.SetFocus(); })
      .Type("newview")
      .Tab()
      .Check([&] { EXPECT_EQ(mtbma_ms_GetBufferValue("VALID", kGeneral, "pc_shortname", 0), "Y"); })
      .Do("find table", [&] { Form().Func(1).UserClick(); })
      .Check([&] { EXPECT_EQ(find::Finder("tabfi")->window->grd_stab.TextMatrix(2, 1), "CUSTOMER"); })
      .Do("choose row 2", [&] { find::Finder("tabfi")->window->grd_stab.SetRow(2); })
      .Do("OK", [&] { find::Finder("tabfi")->window->com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__table_name.Text(), "CUSTOMER");
        EXPECT_EQ(Form().SR01_comment_text.Text(), "Customers");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
        EXPECT_EQ(appservices::gVsFieldCheck, "Y");
      })
      .Enter()
      .Answer(vbOK, refusal)
      .Check([&] {
        EXPECT_TRUE(saved().empty());
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
        EXPECT_EQ(mtbma_ms_GetBufferValue("VALID", kGeneral, "table_name", 0), "N");
      })
      // The Save button checks the field first, and the save refuses what the
      // check refused.
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, refusal)
      .Check([&] { EXPECT_TRUE(saved().empty()); })
      .Menu(frame->M("file_menu"))
      .Menu(frame->M("file_com_save"))
      .Answer(vbOK, refusal)
      .Check([&] {
        EXPECT_TRUE(saved().empty());
        EXPECT_EQ(State().FormMode, "INSERT");
      })
      .Menu(frame->M("edit_menu"))
      .Menu(frame->M("edit_com_undo"))
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The "..." button empties the table name as it is pressed; the table name
// left so skips its check and stays empty, so a Find Table window left with
// Cancel leaves no table name, on the screen and in DATA.
TEST_F(MtabFormTest, TheFinderButtonEmptiesTheTableNameAndCancelLeavesItEmpty) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTMAS")
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("NEWONE")
      .Tab()
      .Check([&] { ASSERT_EQ(State().FormMode, "INSERT"); })
      .Do("table name", [&] { Form().bas__table_name.SetFocus(); })
      .Type("CUSTOMER")
      .Tab()
      .Do("table name again", [&] { Form().bas__table_name.SetFocus(); })
      .Check([&] { EXPECT_EQ(Form().bas__table_name.Text(), "CUSTOMER"); })
      .Do("find table", [&] { Form().Func(1).UserClick(); })
      .Check([&] { EXPECT_EQ(Form().bas__table_name.Text(), ""); })
      .Do("Cancel", [&] { find::Finder("tabfi")->window->com_skip_value.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__table_name.Text(), "");
        EXPECT_EQ(mtbma_ms_GetBufferValue("DATA", kGeneral, "table_name", 0), "");
      })
      .Menu(frame->M("edit_menu"))
      .Menu(frame->M("edit_com_undo"))
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

}  // namespace
}  // namespace mtab::testing
