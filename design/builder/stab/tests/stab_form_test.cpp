// The select-table design-module form in the running builder on the demo
// dataset KIVROD, opened by the scripted user from the Design menu's
// Properties item of the current design module, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/connections/define_form.h"
#include "design/builder/find/finders.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/stab/select_module_data.h"
#include "design/builder/stab/stab_form.h"
#include "design/dbaccess/session_state.h"
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"
#include "platform/base/text.h"
#include "platform/base/windir.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace stab::testing {
namespace {

namespace forms = platform::forms;
using forms::vbNo;
using forms::vbOK;
using forms::vbYes;
using mtab::kGeneral;
using Rows = std::vector<std::string>;

constexpr const char* kNewModuleGuidance =
    "You have now defined the basic characteristics for a new STAB Design Module.\r\n"
    "In addition it is necessary to perform the following:\r\n"
    "\r\n"
    "1. Specify the columns to be included in the STAB grid.\r\n"
    "2. Define selection criteria in the 'Selection Criteria' screen.\r\n"
    "    These definitions will be used to:\r\n"
    "    - Include selection input fields in your STAB form.\r\n"
    "    - Limit the number of records read from the database (WHERE clause).\r\n"
    "\r\n"
    "You will now enter the 'Define Form' screen to perform the first action.\r\n"
    "When you close the 'Define Form' window you will enter the 'Selection Criteria' screen to perform the second "
    "action.\r\n"
    "Note that you must finish both screens with 'Save' and 'Close' before you can reference the new Design Module "
    "in other screens.";
constexpr const char* kNoSuchTable =
    "Table Name NOSUCH does not exist in the database.\n\nEntered name must be a database table defined in the "
    "Dictionary.";
constexpr const char* kDeleteQuestion =
    "Important!\nBefore You delete the Design Module You have to remove it from all Projects where it is used.\n"
    "Use 'Remove Design Module from Project...' in the 'Project' Menu.\n\nDelete record?";

class StabFormTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    Reset();
    // Day, month, year.
    std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=1\r\n";
  }
  void TearDown() override {
    Reset();
    MainWindowTest::TearDown();
  }
  static void Reset() {
    stbma_data().Reset();
    stbm1().Reset();
    find::ResetFinders();
    connections::ResetDefineForms();
    module_parts::selma_ms().Reset();
    appservices::GenerationCandidates().clear();
  }
  // The window on the current module, as the explorer's context opens it.
  forms::ScriptedUser& Properties(forms::ScriptedUser& user, const std::string& module) {
    return OpenDesignModule(user, module, "S_TAB");
  }
  StabForm& Form(int n = 0) { return stbma_mB(n); }
  const appservices::FormInstanceState& State(int n = 0) { return stbma_ms().State(n); }
  mtab::DocWindow& Doc(int w = 0) { return *stbm1().forms.at(static_cast<std::size_t>(w)); }
  Rows Where(const std::string& column, const std::string& table, const std::string& module) {
    return Query("SELECT " + column + " FROM " + table + " WHERE module_name = '" + module + "'");
  }
  void ShownChangedSavedCreatedAndDeleted();
};

class StabFormOnServerTest : public StabFormTest {
 protected:
  void SetUp() override {
    StabFormTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    UsePostgres();
  }
};

// CUSTLST opens with its record and keeps its selection criterion; it is
// changed and undone, documented, saved, and the generator's reader reads
// it; a new module is saved with its rows, browsed to and deleted.
void StabFormTest::ShownChangedSavedCreatedAndDeleted() {
  forms::ScriptedUser user{forms::kManualClock};
  std::size_t beeps = 0;
  StartSteps(user);
  Properties(user, "CUSTLST").Check([&] {
    StabForm& f = Form();
    EXPECT_EQ(f.Caption, "Maintain S TAB[ 1]");
    EXPECT_EQ(f.mdi_parent(), frame.get());
    EXPECT_EQ(f.ScaleWidth(), 8715);
    EXPECT_EQ(f.ScaleHeight(), 3720);
    EXPECT_EQ(State().FormMode, "UPDATE");
    EXPECT_EQ(State().FocusArea, "FLD");
    EXPECT_EQ(f.bas__module_name.Text(), "CUSTLST");
    // Each text box stands in its own 3-D panel, the module name's in the
    // key area.
    for (forms::TextBox* t : {&f.bas__module_name, &f.bas__description, &f.bas__programmer_sign,
                              &f.bas__programmer_date, &f.bas__pc_shortname, &f.bas__design_version,
                              &f.bas__table_name, &f.SR01_comment_text, &f.bas__screen_heading,
                              &f.bas__program_name}) {
      ASSERT_NE(t->container(), nullptr);
      EXPECT_EQ(t->container()->name(), "Pan_" + t->name());
      EXPECT_EQ(std::tuple(t->Left, t->Top, t->Height), std::tuple(45, 45, 210)) << t->name();
    }
    EXPECT_EQ(f.bas__module_name.container()->container(), &f.key_frame);
    EXPECT_EQ(f.bas__module_name.container()->Left, 1470);
    EXPECT_EQ(f.bas__description.Text(), "Customer list");
    EXPECT_EQ(f.bas__programmer_sign.Text(), "ADM");
    EXPECT_EQ(f.bas__programmer_date.Text(), "020697");
    EXPECT_EQ(f.bas__pc_shortname.Text(), "custlst");
    EXPECT_EQ(f.bas__table_name.Text(), "CUSTOMER");
    EXPECT_EQ(f.bas__screen_heading.Text(), "Find Customer");
    EXPECT_EQ(f.bas__program_name.Text(), "Customer List");
    EXPECT_EQ(f.bas__pc_buff_size.Text(), "50");
    EXPECT_EQ(f.bas__pc_modal.Value(), 1);
    EXPECT_EQ(f.SR01_comment_text.Text(), "Customers");
    EXPECT_EQ(f.bas__design_version.Text(), "3.1");
    EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "pc_modal", 0), "-1");
    EXPECT_EQ(forms::ActiveControl(), &f.bas__description);
    EXPECT_EQ(appservices::gVsCurrField, "stbma_mf_bas__description 0");
    // A stored short name, the base table and the modal flag stay.
    EXPECT_FALSE(f.bas__pc_shortname.Enabled());
    EXPECT_FALSE(f.bas__table_name.Enabled());
    EXPECT_FALSE(f.bas__pc_modal.Enabled());
    EXPECT_FALSE(f.Func(1).Enabled());
    ASSERT_NE(f.Func(1).Picture, nullptr);
    EXPECT_EQ(f.Func(1).Picture->name, "com_func_1_disabled");
    ASSERT_NE(f.Icon, nullptr);
    EXPECT_EQ(f.Icon->name, "img_min_des");
    EXPECT_EQ(appservices::gVsCurrModule, "CUSTLST");
    EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Update mode)");
    EXPECT_EQ(Where("column_name", "qvd_common_select", "CUSTLST"), Rows{"CU_LAST_NAME"});
  });
  // Changed, then undone from the Edit menu.
  user.Do("select", [&] { Replace(Form().bas__description)(); })
      .Type("Customers by name")
      .Do("select", [&] { Replace(Form().bas__pc_buff_size)(); })
      .Type("30")
      .Menu(frame->M("edit_menu"))
      .Menu(frame->M("edit_com_undo"))
      .Check([&] {
        EXPECT_EQ(Form().bas__description.Text(), "Customer list");
        EXPECT_EQ(Form().bas__pc_buff_size.Text(), "50");
        EXPECT_EQ(State().FormMode, "UPDATE");
      })
      // The documentation window shows the module's lines and hands back
      // what was typed.
      .Do("documentation", [&] { Form().com_ext_1_alt.UserClick(); })
      .Check([&] {
        mtab::DocWindow& d = Doc();
        EXPECT_EQ(d.Caption, "Maintain S TAB[ 1], (Documentation)");
        EXPECT_EQ(d.line[0]->Text(), "Lists the customers, selected by last name.");
        EXPECT_EQ(d.line[1]->Text(), "");
        EXPECT_FALSE(Form().Enabled());
        EXPECT_EQ(forms::ActiveControl(), d.line[0]);
        EXPECT_EQ(appservices::gVsCurrField, "stbma_mf_e1_bas__handbook_text_1 0");
      })
      .Do("line 2", [&] { Doc().line[1]->SetFocus(); })
      .Key(forms::vbKeyF1)
      .Check([&] { EXPECT_EQ(Doc().HelpContextID, 2034); })
      .Type("The grid shows 30 customers a page.")
      .Do("ok", [&] { Doc().com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_TRUE(Form().Enabled());
        EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "handbook_text_2", 0),
                  "The grid shows 30 customers a page.");
      })
      .Do("select", [&] { Replace(Form().bas__description)(); })
      .Type("Customers by name")
      .Do("select", [&] { Replace(Form().bas__pc_buff_size)(); })
      .Type("30")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Where("description", kGeneral, "CUSTLST"), Rows{"Customers by name"});
        EXPECT_EQ(Where("handbook_text_2", kGeneral, "CUSTLST"), Rows{"The grid shows 30 customers a page."});
        EXPECT_EQ(Where("pc_buff_size", kGeneral, "CUSTLST"), Rows{"30"});
        EXPECT_EQ(Where("pc_modal", kGeneral, "CUSTLST"), Rows{"Y"});
        EXPECT_EQ(Where("programmer_date", kGeneral, "CUSTLST"), Rows{"970602"});
        EXPECT_EQ(Where("nr_rows", "qvd_screen_panels", "CUSTLST"), Rows{"31"});
        EXPECT_EQ(Where("column_name", "qvd_common_select", "CUSTLST"), Rows{"CU_LAST_NAME"});
        EXPECT_EQ(appservices::gVsCurrModule, "CUSTLST");
        EXPECT_EQ(appservices::gVsCurrBuildBlock, "S_TAB");
        EXPECT_EQ(appservices::GenerationCandidates(), Rows{"CUSTLST"});
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__module_name);
        EXPECT_EQ(design::StatusBarInfo(),
                  "  Enter a Id or browse with First/Prev/Next/Last, then press TAB to edit the record");
        // The generator reads the module as saved.
        generator::reader::ResetReaderStmts();
        generator::reader::DesignIndexes d;
        generator::reader::ResetDesignIndexes(d);
        d.settings.TemplateVersion = "VB432";
        d.job.CurrentModule = "CUSTLST";
        ASSERT_EQ(generator::reader::ReadDesignModule(d), "");
        EXPECT_EQ(d.job.JobKind, "S_TAB");
        EXPECT_EQ(d.job.gVsModalFlag, "Y");
      });

  // A new module: its name in the key field, the attributes by TAB.
  user.Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("ordlst")
      .Check([&] { EXPECT_EQ(Form().bas__module_name.Text(), "ORDLST"); })
      .Tab()
      .Check([&] {
        StabForm& f = Form();
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__description);
        // The look-up button was set while the window was still in the key
        // area: it stays disabled until another field gets the focus.
        EXPECT_FALSE(f.Func(1).Enabled());
        ASSERT_NE(f.Func(1).Picture, nullptr);
        EXPECT_EQ(f.Func(1).Picture->name, "com_func_1_disabled");
        // The attribute area was entered from the field, and took the flag.
        EXPECT_EQ(appservices::gVsFocusFromField, "N");
        EXPECT_EQ(f.bas__module_name.Text(), "ORDLST");
        EXPECT_EQ(f.bas__description.Text(), "");
        EXPECT_EQ(f.bas__pc_buff_size.Text(), "50");
        EXPECT_EQ(f.bas__pc_modal.Value(), 0);
        EXPECT_EQ(f.bas__design_version.Text(), "3.1");
        EXPECT_EQ(f.bas__programmer_date.Text(), TodayShort());
        EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "gen_date", 0), appservices::TodayYymmdd());
        EXPECT_EQ(stbma_ms_GetBufferValue("VALID", kGeneral, "pc_shortname", 0), "N");
        EXPECT_TRUE(f.bas__table_name.Enabled());
        EXPECT_TRUE(f.bas__pc_modal.Enabled());
        EXPECT_FALSE(f.com_delete.Enabled());
        EXPECT_EQ(appservices::gVsCurrModule, "");
        EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Insert mode)");
      })
      .Type("Orders list")
      .Tab()
      .Check([&] { EXPECT_TRUE(Form().Func(1).Enabled()); })
      .Tab()
      .Tab()
      .Type("ORDlst")
      .Check([&] { EXPECT_EQ(Form().bas__pc_shortname.Text(), "ordlst"); })
      .Tab()
      .Check([&] {
        EXPECT_TRUE(Form().Func(1).Enabled());
        ASSERT_NE(Form().Func(1).Picture, nullptr);
        EXPECT_EQ(Form().Func(1).Picture->name, "com_func_1_enabled");
      })
      // Leaving a checked field for a button leaves the check skipped
      // until a field takes the focus.
      .Do("look-up button", [&] { Form().Func(1).SetFocus(); })
      .Check([&] { EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y"); })
      .Do("table name", [&] { Form().bas__table_name.SetFocus(); })
      .Check([&] { EXPECT_EQ(appservices::gVsSkipFieldCheck, "N"); })
      .Type("nosuch")
      .Tab()
      .Answer(vbOK, kNoSuchTable)
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
        EXPECT_EQ(Form().bas__table_name.Text(), "");
        EXPECT_EQ(stbma_ms_GetBufferValue("VALID", kGeneral, "table_name", 0), "N");
      })
      // Leaving the name through the look-up button checks it too.
      .Type("nosuch")
      .Do("look-up button", [&] { Form().Func(1).UserClick(); })
      .Answer(vbOK, kNoSuchTable)
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
        EXPECT_EQ(Form().bas__table_name.Text(), "");
      })
      // The base table from the Find Table window.
      .Do("find table", [&] { Form().Func(1).UserClick(); })
      .Check([&] { EXPECT_EQ(find::Finder("tabfi")->window->grd_stab.TextMatrix(2, 1), "CUSTOMER"); })
      .Do("choose row 2", [&] { find::Finder("tabfi")->window->grd_stab.SetRow(2); })
      // Back from the finder the window's activation makes its module (none
      // yet) the current one again.
      .Do("another module current", [] { appservices::gVsCurrModule = "CUSTLST"; })
      .Do("OK", [&] { find::Finder("tabfi")->window->com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_EQ(appservices::gVsCurrModule, "");
        EXPECT_TRUE(Form().Enabled());
        EXPECT_EQ(Form().bas__table_name.Text(), "CUSTOMER");
        EXPECT_EQ(Form().SR01_comment_text.Text(), "Customers");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
      })
      .Tab()
      .Do("modal", [&] { Form().bas__pc_modal.UserClick(); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, kNewModuleGuidance)
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Where("build_block", kGeneral, "ORDLST"), Rows{"S_TAB"});
        EXPECT_EQ(Where("table_name", kGeneral, "ORDLST"), Rows{"CUSTOMER"});
        EXPECT_EQ(Where("pc_shortname", kGeneral, "ORDLST"), Rows{"ordlst"});
        EXPECT_EQ(Where("pc_modal", kGeneral, "ORDLST"), Rows{"Y"});
        EXPECT_EQ(Where("pc_buff_size", kGeneral, "ORDLST"), Rows{"50"});
        EXPECT_EQ(Where("storage_code", kGeneral, "ORDLST"), Rows{"Y"});
        EXPECT_EQ(Where("panel_name", "qvd_screen_panels", "ORDLST"), Rows{"WOLK_PC_DBOX_BP"});
        EXPECT_EQ(Where("nr_rows", "qvd_screen_panels", "ORDLST"), Rows{"51"});
        EXPECT_EQ(Where("COUNT(*)", "qvd_screen_subparam", "ORDLST"), Rows{"10"});
        EXPECT_EQ(Where("module_name", "qvd_screen_general_2", "ORDLST"), Rows{"ORDLST"});
        EXPECT_EQ(appservices::gVsCurrModule, "ORDLST");
        EXPECT_EQ(appservices::gVsCurrBuildBlock, "S_TAB");
        EXPECT_EQ(Form().mVsNewModuleSaved, "N");
      })
      // Browsing sees the select modules only.
      .Do("first", [&] { Form().com_first.UserClick(); })
      .Check([&] { EXPECT_EQ(Form().bas__module_name.Text(), "CUSTLST"); })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__module_name.Text(), "ORDLST");
        EXPECT_EQ(Form().bas__description.Text(), "Orders list");
        EXPECT_EQ(Form().bas__pc_modal.Value(), 1);
        EXPECT_EQ(appservices::gVsCurrModule, "ORDLST");
      })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Answer(vbOK, "No more records.")
      .Check([&] { EXPECT_EQ(Form().bas__module_name.Text(), "ORDLST"); })
      .Check([&] { beeps = forms::GetJournal().Texts(forms::JournalKind::Beep).size(); })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbNo, kDeleteQuestion)
      // The question comes with a beep.
      .Check([&] { EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Beep).size(), beeps + 1); })
      // A delete that fails at the third table: the gauge's figures were
      // set black for it and are hidden again.
      .Do("gauge colour", [&] {
        frame->percent_ind.ForeColor = 0x123456;
        Query("ALTER TABLE qvd_screen_retu_data RENAME TO qvd_screen_retu_datax");
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, kDeleteQuestion)
      .AnswerStartingWith(vbOK, "Call to DeleteRecord failed\r\n")
      .AnswerStartingWith(vbOK, "Delete operation failed.\r\n")
      .Check([&] {
        EXPECT_EQ(frame->percent_ind.ForeColor, 0x000000);
        EXPECT_FALSE(frame->percent_ind.Visible());
        EXPECT_EQ(Where("module_name", kGeneral, "ORDLST"), Rows{"ORDLST"});
        Query("ALTER TABLE qvd_screen_retu_datax RENAME TO qvd_screen_retu_data");
      })
      // A delete that goes through has turned them white at half way.
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, kDeleteQuestion)
      .Check([&] {
        EXPECT_EQ(frame->percent_ind.ForeColor, 0xFFFFFF);
        EXPECT_FALSE(frame->percent_ind.Visible());
        for (const char* table : {"qvd_screen_general", "qvd_screen_panels", "qvd_screen_subparam",
                                  "qvd_screen_general_2"})
          EXPECT_TRUE(Where("module_name", table, "ORDLST").empty()) << table;
        EXPECT_EQ(Where("module_name", kGeneral, "CUSTLST"), Rows{"CUSTLST"});
        EXPECT_EQ(Form().bas__module_name.Text(), "ORDLST");
        EXPECT_EQ(Form().bas__description.Text(), "");
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(appservices::gVsCurrModule, "");
        EXPECT_EQ(design::StatusBarInfo(),
                  "  Enter a Id or browse with First/Prev/Next/Last, then press TAB to edit the record");
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbOK, "Record does not exist.")
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

TEST_F(StabFormTest, ASelectModuleIsShownChangedDocumentedSavedCreatedAndDeleted) {
  ShownChangedSavedCreatedAndDeleted();
}
TEST_F(StabFormOnServerTest, ASelectModuleIsShownChangedDocumentedSavedCreatedAndDeleted) {
  ASSERT_TRUE(OnPostgres());
  ShownChangedSavedCreatedAndDeleted();
}

// The other user's change is never overwritten; a module of another
// building block is not taken into the attributes; Cancel in the
// documentation window hands back the lines as they were; a module that
// another module calls, or whose where-used check cannot be made, is not
// deleted.
TEST_F(StabFormTest, RefusalsKeepWhatIsStored) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTLST")
      .Do("documentation", [&] { Form().com_ext_1_alt.UserClick(); })
      .Do("select", [&] { Replace(*Doc().line[0])(); })
      .Type("Scrapped")
      .Do("cancel", [&] { Doc().com_skip_value.UserClick(); })
      .Check([&] {
        EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "handbook_text_1", 0),
                  "Lists the customers, selected by last name.");
        EXPECT_TRUE(Form().Enabled());
      })
      .Do("select", [&] { Replace(Form().bas__description)(); })
      .Type("Mine")
      .Do("other user", [&] {
        Query("UPDATE qvd_screen_general SET keyfld_9_record = 'X' WHERE module_name = 'CUSTLST'");
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Form().bas__description.Text(), "Mine");
        EXPECT_EQ(Where("description", kGeneral, "CUSTLST"), Rows{"Customer list"});
        EXPECT_EQ(Where("keyfld_9_record", kGeneral, "CUSTLST"), Rows{"X"});
      })
      // Back to the key: the question, then the stored row again.
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Answer(vbYes, "Do you want to leave Attributes without saving current record?")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Form().bas__description.Text(), "Customer list");
      })
      .Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("CUSTMAS")
      .Do("attributes", [&] { Form().com_attributes.UserClick(); })
      .Answer(vbOK, "Design Module CUSTMAS.\n\nThis Module already exist as M_TAB building block.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Form().bas__description.Text(), "Customer list");
        EXPECT_EQ(Form().bas__module_name.Text(), "CUSTLST");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__module_name);
      })
      // CUSTMAS calls CUSTLST.
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, kDeleteQuestion)
      .Answer(vbOK, "Deletion of module CUSTLST is not allowed.\n\nIs called from module CUSTMAS.")
      .Check([&] { EXPECT_EQ(Where("module_name", kGeneral, "CUSTLST"), Rows{"CUSTLST"}); })
      // Without the table of the calls the check cannot be made: nothing is
      // deleted.
      .Do("no calls table", [&] { Query("DROP TABLE qvd_screen_extsub"); })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, kDeleteQuestion)
      .AnswerStartingWith(vbOK, "Where-used check of module CUSTLST failed.\r\n")
      .Check([&] {
        EXPECT_EQ(Where("module_name", kGeneral, "CUSTLST"), Rows{"CUSTLST"});
        EXPECT_EQ(Where("module_name", "qvd_screen_subparam", "CUSTLST").size(), 10u);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A browse whose read of the base table fails after the module was read
// says so without a beep and ends in the key area: DATA holds the module
// as read, its modal flag as stored, and the screen what it showed.
TEST_F(StabFormTest, ABrowseWhoseBaseTableReadFailsLeavesTheScreen) {
  forms::ScriptedUser user{forms::kManualClock};
  std::size_t beeps = 0;
  StartSteps(user);
  Properties(user, "CUSTLST")
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Do("no dictionary", [&] {
        Query("UPDATE qvd_screen_general SET description = 'Renamed' WHERE module_name = 'CUSTLST'");
        Query("ALTER TABLE qvd_libdef_relations RENAME TO qvd_libdef_relationsx");
        beeps = forms::GetJournal().Texts(forms::JournalKind::Beep).size();
      })
      .Do("first", [&] { Form().com_first.UserClick(); })
      .AnswerStartingWith(vbOK, "Call to stbma_mc_GetRecord failed\r\n")
      .Check([&] {
        Query("ALTER TABLE qvd_libdef_relationsx RENAME TO qvd_libdef_relations");
        EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Beep).size(), beeps);
        EXPECT_EQ(design::gVsIoStatus, "UNEXP_ERROR");
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(State().FocusArea, "KEY");
        EXPECT_EQ(Form().bas__description.Text(), "Customer list");
        EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "description", 0), "Renamed");
        EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "pc_modal", 0),
                  Where("pc_modal", kGeneral, "CUSTLST").at(0));
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A module of another building block refused at an entry from a field
// leaves the entry-from-a-field flag set: the next entry by the attributes
// button starts the new module and leaves the focus where it is.
TEST_F(StabFormTest, ARefusalEnteredFromAFieldKeepsTheFocusOfTheNextEntry) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTLST")
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Check([&] { EXPECT_EQ(State().FormMode, "SHOW"); })
      .Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("CUSTMAS")
      .Do("description", [&] { Form().bas__description.SetFocus(); })
      .Answer(vbOK, "Design Module CUSTMAS.\n\nThis Module already exist as M_TAB building block.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(State().FocusArea, "KEY");
        EXPECT_EQ(Form().bas__module_name.Text(), "CUSTLST");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__module_name);
        EXPECT_EQ(appservices::gVsFocusFromField, "Y");
      })
      .Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("NEWSEL")
      .Do("attributes", [&] { Form().com_attributes.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(Form().bas__module_name.Text(), "NEWSEL");
        EXPECT_NE(forms::ActiveControl(), &Form().bas__description);
        EXPECT_EQ(appservices::gVsFocusFromField, "N");
      })
      // The entry after it moves the focus to the description again.
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Check([&] { EXPECT_EQ(State().FormMode, "SHOW"); })
      .Do("attributes", [&] { Form().com_attributes.UserClick(); })
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__description); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The short name entered in the key area with a module of another
// building block typed: the refusal sends the focus back to the key field,
// whose field help is its own two lines, without the short name's line on
// the project file.
TEST_F(StabFormTest, AKeyFieldRefusedFromTheShortNameKeepsItsOwnHelp) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTLST")
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("CUSTMAS")
      .Do("short name", [&] { Form().bas__pc_shortname.SetFocus(); })
      .Answer(vbOK, "Design Module CUSTMAS.\n\nThis Module already exist as M_TAB building block.")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__module_name);
        EXPECT_EQ(appservices::gVoFocusField, &Form().bas__module_name);
        EXPECT_EQ(appservices::gVsHelpLabel, "Module Name");
        EXPECT_EQ(appservices::gVsHelpText3, "");
      })
      .Menu(frame->M("help_menu"))
      .Menu(frame->M("help_com_help"))
      .Answer(vbOK, "Design Module Name.\rThis will be the name used in the generated server source files.\r")
      // Entered for itself, the short name shows the project's file kind.
      .Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("CUSTLST")
      .Do("short name", [&] { Form().bas__pc_shortname.SetFocus(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(appservices::gVsHelpText3, "This name is used in the project " + project_files::gVsProjectFileExt +
                                                 " file for source file references.");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The key field entered from the attribute area leaves it and stops there:
// the guidance after a new module waits for an entry in the key area.
TEST_F(StabFormTest, LeavingTheAttributesForTheKeyFieldGivesNoGuidance) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTLST")
      .Check([&] { ASSERT_EQ(State().FormMode, "UPDATE"); })
      .Do("new module saved", [&] { Form().mVsNewModuleSaved = "Y"; })
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(State().FocusArea, "KEY");
        EXPECT_EQ(Form().mVsNewModuleSaved, "Y");
        EXPECT_TRUE(connections::gVtFrmmaInst.empty());
      })
      .Do("no guidance due", [&] { Form().mVsNewModuleSaved = "N"; })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// DATA reaches the fields in the order of the field table: the buffer size,
// the modal flag, the base table's comment, the version.
TEST_F(StabFormTest, DataReachesTheFieldsInTheirOrder) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTLST")
      .Check([&] {
        ASSERT_EQ(Form().bas__pc_modal.Value(), 1);
        for (const auto& [table, column, value] :
             {std::tuple{kGeneral, "pc_buff_size", "51"}, std::tuple{kGeneral, "pc_modal", "0"},
              std::tuple{"qvd_libdef_relations", "comment_text", "Other"},
              std::tuple{kGeneral, "design_version", "9.9"}})
          stbma_ms_SetBufferValue("DATA", table, column, 0, value);
        const std::size_t before = forms::GetJournal().Texts(forms::JournalKind::Event).size();
        stbma_ms_DataToScreen(0);
        const Rows events = forms::GetJournal().Texts(forms::JournalKind::Event);
        Rows shown(events.begin() + static_cast<std::ptrdiff_t>(before), events.end());
        EXPECT_EQ(shown, (Rows{"stbma_mB.bas__pc_buff_size.Change", "stbma_mB.bas__pc_modal.Click",
                               "stbma_mB.SR01_comment_text.Change", "stbma_mB.bas__design_version.Change"}));
      })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .Answer(vbYes, "Form: Maintain S TAB[ 1].\n\nClose without saving your changes?");
  Start(user);
}

// Two windows on one module: the second stands one step further, its
// documentation window serves it alone; Enter in an unchecked field saves;
// a close with changes asks first.
// The window stands by its markers, and beside a calling window; the
// builder's options hide the browse buttons and the row of command
// buttons; the first activation makes the key field the focused field; a
// press of the look-up button names the table to read back also when it
// opens nothing; the documentation window's lines carry their field keys.
TEST_F(StabFormTest, TheWindowFollowsItsMarkersAndTheBuildersOptions) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([] {
    appservices::gVsFormBrowseButtons = "N";
    appservices::gVsFormButtons = "N";
  });
  Properties(user, "CUSTLST")
      .Check([&] {
        StabForm& f = Form();
        EXPECT_EQ(std::tuple(f.Left, f.Top, f.ScaleWidth(), f.ScaleHeight()), std::tuple(90, 570, 8715, 3720));
        EXPECT_EQ(f.t_bas__module_name.container(), &f.key_frame);
        EXPECT_EQ(f.t_bas__module_name.Caption, "Module Name:");
        // Without the browse buttons and the row of command buttons: only
        // Documentation below the attributes.
        EXPECT_FALSE(f.pan_browse.Visible());
        for (forms::CommandButton* b : {&f.com_first, &f.com_prev, &f.com_next, &f.com_last, &f.com_close,
                                        &f.com_save, &f.com_delete, &f.com_ext_1_alt})
          EXPECT_FALSE(b->TabStop) << b->name();
        EXPECT_TRUE(f.pan_comm_1.Visible());
        // The row of command buttons lies behind the Documentation button's.
        EXPECT_EQ(f.ControlAt(f.pan_comm_2.Left + f.com_delete.Left + 60, f.pan_comm_2.Top + f.com_delete.Top + 60),
                  &f.pan_comm_1);
        EXPECT_TRUE(f.com_ext_1.Enabled() && f.com_ext_1.TabStop);
        EXPECT_FALSE(f.com_ext_1_alt.Enabled());
        for (forms::CommandButton* b : {&f.com_close, &f.com_save, &f.com_delete, &f.com_ext_1_alt})
          EXPECT_EQ(b->container(), &f.pan_comm_2) << b->name();
        EXPECT_EQ(std::tuple(f.pan_comm_2.Left, f.pan_comm_2.Top, f.pan_comm_2.Width, f.pan_comm_2.Height),
                  std::tuple(60, 3225, 7980, 465));
      })
      // In UPDATE the look-up button opens nothing, but its press names the
      // base table's row as the one to read back.
      .Check([&] { EXPECT_EQ(State().LookupTable, ""); })
      .Do("look-up press", [&] { Form().Func(1).Click.Invoke(); })
      .Check([&] {
        EXPECT_EQ(State().LookupTable, "qvd_libdef_relations");
        EXPECT_EQ(appservices::gVsButtonAction, "FUNC_1");
        EXPECT_EQ(forms::ActiveForm(), &Form());
      })
      // A first activation whose attribute entry cannot move the focus
      // leaves the key field as the focused field.
      .Do("first activation", [&] {
        Form().com_ext_1.SetFocus();
        Form().bas__description.SetEnabled(false);
        appservices::gVoFocusField = nullptr;
        appservices::gVsFirstActivate = "Y";
        Form().Activate.Invoke();
      })
      .Check([&] {
        EXPECT_EQ(appservices::gVoFocusField, &Form().bas__module_name);
        Form().bas__description.SetEnabled(true);
      })
      // The documentation window by its markers; each line carries its
      // field key once it had the focus.
      .Do("documentation", [&] { Form().com_ext_1.UserClick(); })
      .Check([&] {
        mtab::DocWindow& d = Doc();
        EXPECT_EQ(std::tuple(d.shape_size_wh.Width, d.shape_size_wh.Top), std::tuple(7335, 3270));
        EXPECT_EQ(std::tuple(d.shape_size_tl.Left, d.shape_size_tl.Top), std::tuple(60, 4290));
        EXPECT_EQ(std::tuple(d.ScaleWidth(), d.ScaleHeight()), std::tuple(7335, 3270));
        EXPECT_EQ(std::tuple(d.Left, d.Top), std::tuple(Form().Left + 60, Form().Top + 1020));
        EXPECT_EQ(d.line[0]->Tag, "stbma_mf_e1_bas__handbook_text_1");
      })
      .Do("line 4", [&] { Doc().line[3]->SetFocus(); })
      .Check([&] {
        EXPECT_EQ(Doc().line[3]->Tag, "stbma_mf_e1_bas__handbook_text_4");
        EXPECT_EQ(appservices::gVoFocusField, Doc().line[3]);
        EXPECT_FALSE(Doc().func[0]->Enabled());
        // The window's function buttons follow the calling instance's modes.
        appservices::gVsFuncEnabled1 = "Y";
        stbma_ms().State(0).FuncMode[1] = "";
        stbma_ms_EnableFuncButtons(Doc(), 0, 1);
        EXPECT_TRUE(Doc().func[0]->Enabled());
        EXPECT_EQ(Doc().func[0]->Picture->name, "com_func_1_enabled");
        stbma_ms().State(0).FuncMode[1] = "INSERT";
        stbma_ms_EnableFuncButtons(Doc(), 0, 1);
        EXPECT_FALSE(Doc().func[0]->Enabled());
        EXPECT_EQ(Doc().func[0]->Picture->name, "com_func_1_disabled");
        appservices::gVsFuncEnabled1 = "N";
      })
      // Function 1 of the window takes its lines into DATA and opens nothing.
      .Type("Fourth line.")
      .Do("function 1", [&] {
        appservices::gVsButtonAction = "FUNC_1";
        stbma_ms_DoFunction(0, 1);
      })
      .Check([&] {
        EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "handbook_text_4", 0), "Fourth line.");
        EXPECT_EQ(forms::ActiveForm(), &Doc());
      })
      // A related read for the window keeps its lines.
      .Do("line 5", [&] { Doc().line[4]->SetFocus(); })
      .Type("Fifth line.")
      .Do("related read", [&] {
        stbma_ms_SetBufferValue("DATA", "qvd_libdef_relations", "comment_text", 0, "");
        stbma_ms_CallGetRecord("READ_RELATED", 0, "qvd_libdef_relations", 1);
      })
      .Check([&] {
        EXPECT_EQ(stbma_ms_GetBufferValue("DATA", "qvd_libdef_relations", "comment_text", 0), "Customers");
        EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "handbook_text_5", 0), "Fifth line.");
        EXPECT_EQ(Doc().line[4]->Text(), "Fifth line.");
      })
      .Do("ok", [&] { Doc().com_return_value.UserClick(); })
      // A window opened by a calling window is titled after it and stands
      // 90 right of and 570 below its corner.
      .Do("called window", [&] { stbma_ms_OpenForm("stbma_mB", 0, Form(0).Caption, &Form(0)); })
      .Check([&] {
        StabForm& f = Form(1);
        EXPECT_EQ(f.Caption, "Maintain S TAB[ 1], (Maintain STAB)");
        EXPECT_EQ(std::tuple(f.Left, f.Top), std::tuple(Form(0).Left + 90, Form(0).Top + 570));
        EXPECT_EQ(std::tuple(f.ScaleWidth(), f.ScaleHeight()), std::tuple(8715, 3720));
      })
      // Close is reached through the main window.
      .Menu(frame->M("file_menu"))
      .Menu(frame->M("file_com_close"))
      .Check([&] { EXPECT_EQ(stbma_ms().OpenWindows().size(), 1u); })
      .Menu(frame->M("file_menu"))
      .Menu(frame->M("file_com_close"))
      .Answer(vbYes, "Form: Maintain S TAB[ 1].\n\nClose without saving your changes?")
      .Check([&] { EXPECT_TRUE(stbma_ms().OpenWindows().empty()); })
      .Check([] {
        appservices::gVsFormBrowseButtons = "Y";
        appservices::gVsFormButtons = "Y";
      });
  Start(user);
  appservices::gVsFormBrowseButtons = "Y";
  appservices::gVsFormButtons = "Y";
}

TEST_F(StabFormTest, TwoWindowsKeepTheirOwnRecords) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTLST");
  Properties(user, "CUSTLST")
      .Check([&] {
        EXPECT_EQ(Form(1).Caption, "Maintain S TAB[ 2]");
        EXPECT_GT(Form(1).Left, Form(0).Left);
        EXPECT_EQ(Form(1).Left - Form(0).Left, Form(1).Top - Form(0).Top);
        EXPECT_EQ(State(1).FormMode, "UPDATE");
      })
      .Do("documentation", [&] { Form(1).com_ext_1_alt.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Doc().Caption, "Maintain S TAB[ 2], (Documentation)");
        EXPECT_FALSE(Form(1).Enabled());
        EXPECT_TRUE(Form(0).Enabled());
      })
      .Do("line 7", [&] { Doc().line[6]->SetFocus(); })
      .Type("Second window.")
      .Do("ok", [&] { Doc().com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "handbook_text_7", 1), "Second window.");
        EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "handbook_text_7", 0), "");
      })
      .Do("heading", [&] { Replace(Form(1).bas__screen_heading)(); })
      .Type("Customers")
      .Enter()
      .Check([&] {
        EXPECT_EQ(State(1).FormMode, "SHOW");
        EXPECT_EQ(Where("screen_heading", kGeneral, "CUSTLST"), Rows{"Customers"});
        EXPECT_EQ(Where("handbook_text_7", kGeneral, "CUSTLST"), Rows{"Second window."});
      })
      // The first window still holds the row as it read it: its save is
      // refused, and a close with its change asks.
      .Do("first window", [&] { Replace(Form(0).bas__description)(); })
      .Type("First")
      .Do("save", [&] { Form(0).com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user.")
      .Do("close", [&] { Form(0).com_close.UserClick(); })
      .Answer(vbNo, "Form: Maintain S TAB[ 1].\n\nClose without saving your changes?")
      .Check([&] { EXPECT_EQ(stbma_ms().OpenWindows().size(), 2u); })
      .Do("close", [&] { Form(0).com_close.UserClick(); })
      .Answer(vbYes, "Form: Maintain S TAB[ 1].\n\nClose without saving your changes?")
      .Check([&] {
        EXPECT_EQ(stbma_ms().OpenWindows().size(), 1u);
        EXPECT_EQ(Where("description", kGeneral, "CUSTLST"), Rows{"Customer list"});
      })
      .Do("close", [&] { Form(1).com_close.UserClick(); });
  Start(user);
}

// The first activation leaves the main window's current module as the
// explorer showed it: opening the current module's window does not empty
// the module panel and show it again in the first colours. A later
// activation makes the window's module current and skips the check of the
// field that kept the focus.
TEST_F(StabFormTest, TheFirstActivationLeavesTheShownModuleAlone) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  forms::Color back = 0;
  auto panel = [&] { return dynamic_cast<forms::Panel3D*>(frame->Find("curr_module")); };
  user.Check([&] {
    // The explorer showed ORDLST, then CUSTLST: the second colour pair.
    appservices::gVsCurrBuildBlock = "S_TAB";
    ASSERT_NE(panel(), nullptr);
    for (const char* m : {"ORDLST", "CUSTLST"}) {
      appservices::gVsCurrModule = m;
      appservices::WOLK_SetToolbarImages();
    }
    if (panel()->BackColor != static_cast<forms::Color>(appservices::CurrModBackColor2)) {
      appservices::gVsCurrModule = "ORDLST";
      appservices::WOLK_SetToolbarImages();
      appservices::gVsCurrModule = "CUSTLST";
      appservices::WOLK_SetToolbarImages();
    }
    back = panel()->BackColor;
    ASSERT_EQ(back, static_cast<forms::Color>(appservices::CurrModBackColor2));
  });
  Properties(user, "CUSTLST")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(panel()->Caption, " custlst");
        EXPECT_EQ(panel()->BackColor, back);
      })
      .Do("another module current", [&] {
        appservices::gVsCurrModule = "ORDLST";
        Form().Activate.Invoke();
      })
      .Check([&] {
        EXPECT_EQ(appservices::gVsCurrModule, "CUSTLST");
        EXPECT_EQ(panel()->Caption, " custlst");
        // The field that kept the focus is left without its check.
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The checks on leaving a field of a new module, and the save's own
// checks: the last that fails is the one told.
TEST_F(StabFormTest, ANewModulesFieldsAreCheckedOnLeavingAndBeforeTheSave) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Properties(user, "CUSTLST")
      // The window has no Guide Me panel, and Alt+G shows no guide.
      .Check([&] { EXPECT_FALSE(Form().com_guide.Visible()); })
      .Key('G', forms::vbAltMask)
      .Check([&] {
        EXPECT_EQ(forms::ActiveForm(), &Form());
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__description);
      })
      .Do("key", [&] { Form().bas__module_name.SetFocus(); })
      .Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type(" ")
      .Tab()
      .Answer(vbOK, "Module Name is Mandatory.")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__module_name);
        EXPECT_EQ(Form().bas__module_name.Text(), "CUSTLST");
      })
      .Do("select", [&] { Replace(Form().bas__module_name)(); })
      .Type("newlst")
      .Tab()
      .Check([&] { EXPECT_EQ(State().FormMode, "INSERT"); })
      // The popup of a new module: no delete, the documentation offered.
      .Do("right press", [&] { Form().attr_frame.MouseDown.Invoke(forms::vbRightButton, 0, 0, 0); })
      .ChoosePopup("documentation item",
                   [&](forms::MenuItem&) {
                     auto on = [&](const char* n) { return frame->M(n).Enabled(); };
                     EXPECT_FALSE(on("mtab_popup_com_delete"));
                     EXPECT_FALSE(on("mtab_popup_com_attributes"));
                     EXPECT_TRUE(on("mtab_popup_com_save"));
                     EXPECT_TRUE(on("mtab_popup_com_undo"));
                     // The look-up button stays disabled in the field the
                     // key area was left for: no "Find Table".
                     EXPECT_FALSE(frame->M("mtab_popup_com_func_1").Visible());
                     forms::MenuItem& doc = frame->M("mtab_popup_com_ext_1");
                     EXPECT_TRUE(doc.Visible() && doc.Enabled());
                     EXPECT_EQ(doc.Caption, "Documentation...");
                     return &doc;
                   })
      .Check([&] {
        EXPECT_EQ(Doc().Caption, "Maintain S TAB[ 1], (Documentation)");
        EXPECT_FALSE(Form().Enabled());
      })
      .Do("cancel", [&] { Doc().com_skip_value.UserClick(); })
      .Do("description", [&] { Form().bas__description.SetFocus(); })
      // F1 in a field shows the window's topic.
      .Key(forms::vbKeyF1)
      .Check([&] { EXPECT_EQ(Form().HelpContextID, 2020); })
      .Tab()
      .Tab()
      .Do("select", [&] { Replace(Form().bas__programmer_date)(); })
      .Type("310299")
      .Tab()
      .Answer(vbOK, "Invalid date.")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__programmer_date);
        EXPECT_EQ(Form().bas__programmer_date.Text(), TodayShort());
      })
      .Do("select", [&] { Replace(Form().bas__programmer_date)(); })
      .Type("311297")
      .Tab()
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__pc_shortname);
        EXPECT_TRUE(Form().Func(1).Enabled());
        EXPECT_EQ(appservices::gVsHelpText3, "This name is used in the project " +
                                                 project_files::gVsProjectFileExt +
                                                 " file for source file references.");
      })
      // With the look-up button enabled the popup offers "Find Table".
      .Do("right press", [&] { Form().attr_frame.MouseDown.Invoke(forms::vbRightButton, 0, 0, 0); })
      .ChoosePopup("none",
                   [&](forms::MenuItem&) -> forms::MenuItem* {
                     EXPECT_TRUE(frame->M("mtab_popup_com_func_1").Visible());
                     EXPECT_EQ(frame->M("mtab_popup_com_func_1").Caption, "Find Table");
                     return nullptr;
                   })
      // The press skipped the check of the field it came from: the focus
      // enters the short name anew.
      .Do("signature", [&] { Form().bas__programmer_sign.SetFocus(); })
      .Do("short name", [&] { Form().bas__pc_shortname.SetFocus(); })
      // The short name of another module stays for correction.
      .Type("CUSTLST")
      .Tab()
      .Answer(vbOK, "Short Name must be unique.\nEntered name already exist for module CUSTLST.")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__pc_shortname);
        EXPECT_EQ(Form().bas__pc_shortname.Text(), "custlst");
        EXPECT_EQ(stbma_ms_GetBufferValue("VALID", kGeneral, "pc_shortname", 0), "N");
      })
      // Emptied: no message until the save.
      .Do("empty", [&] { Form().bas__pc_shortname.SetText(""); })
      // Only a whole number is a buffer size; the value before comes back.
      .Do("buffer size", [&] { Replace(Form().bas__pc_buff_size)(); })
      .Type("ab")
      .Tab()
      .Answer(vbOK, "Invalid numeric data.")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__pc_buff_size);
        EXPECT_EQ(Form().bas__pc_buff_size.Text(), "50");
      })
      .Do("select", [&] { Replace(Form().bas__pc_buff_size)(); })
      .Type("1.5")
      .Tab()
      .Answer(vbOK, "Invalid numeric data.")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Table Name is Mandatory.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
        EXPECT_TRUE(Where("module_name", kGeneral, "NEWLST").empty());
      })
      .Type("customer")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Short Name is Mandatory.")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__pc_shortname); })
      .Do("select", [&] { Replace(Form().bas__pc_shortname)(); })
      .Type("newlst")
      // A buffer size that passed no check is refused by the save with the
      // field's message: no statement runs.
      .Do("unchecked buffer size", [&] { Form().bas__pc_buff_size.SetText("x5"); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Invalid numeric data.")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__pc_buff_size);
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_TRUE(Where("module_name", kGeneral, "NEWLST").empty());
      })
      .Do("select", [&] { Replace(Form().bas__pc_buff_size)(); })
      .Type("50")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, kNewModuleGuidance)
      .Check([&] {
        EXPECT_EQ(Where("programmer_date", kGeneral, "NEWLST"), Rows{"971231"});
        EXPECT_EQ(Where("table_name", kGeneral, "NEWLST"), Rows{"CUSTOMER"});
        EXPECT_EQ(Where("pc_buff_size", kGeneral, "NEWLST"), Rows{"50"});
        EXPECT_EQ(Where("pc_modal", kGeneral, "NEWLST"), Rows{"N"});
      })
      // The guidance's two screens: the Define Form window on the new
      // module, then its selection criteria.
      .Check([&] {
        ASSERT_TRUE(connections::frmma_bB(0).Loaded());
        connections::DefineForm& d = connections::frmma_bB(0);
        EXPECT_TRUE(d.Visible());
        EXPECT_EQ(d.Caption, "Define Form[ 1] [NEWLST]");
        EXPECT_EQ(d.Inst().caller_name, "NEW_STAB_MODULE");
        EXPECT_FALSE(d.com_close.Enabled());
      })
      .Do(">>", [] { connections::frmma_bB(0).ComMoveAll1.UserClick(); })
      .Do("save the form", [] { connections::frmma_bB(0).com_save.UserClick(); })
      .Check([&] { EXPECT_NE(Where("COUNT(*)", "qvd_screen_fldpan", "NEWLST"), Rows{"0"}); })
      .Do("close the form", [] { connections::frmma_bB(0).com_close.UserClick(); })
      .Check([&] {
        EXPECT_FALSE(connections::frmma_bB(0).Loaded());
        ASSERT_FALSE(module_parts::selma_ms().mVoForms.empty());
        EXPECT_TRUE(module_parts::selma_ms().mVoForms.at(0)->Loaded());
        EXPECT_EQ(module_parts::selma_ms().State(0).CallerName, "NEW_STAB_MODULE");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A new module's design date is today in the workstation's date order; a
// missing or unknown order leaves it empty, and the date counts as valid
// either way.
TEST_F(StabFormTest, ANewModulesDesignDateFollowsTheWorkstationsDateOrder) {
  // The orders without a date first: a VALID word set for an earlier new
  // module would stand for theirs.
  const std::pair<const char*, const char*> rows[] = {{"[intl]\r\n", ""},
                                                      {"[intl]\r\niDate=7\r\n", ""},
                                                      {"[intl]\r\niDate=0\r\n", "031424"},
                                                      {"[intl]\r\niDate=1\r\n", "140324"},
                                                      {"[intl]\r\niDate=2\r\n", "240314"}};
  forms::ScriptedUser user{forms::kManualClock};
  // Noon of 14 March 2024: day and month tell the orders apart.
  using namespace std::chrono;
  user.clock().Set(system_clock::time_point{sys_days{year{2024} / 3 / 14}} + hours{12});
  StartSteps(user);
  Properties(user, "CUSTLST");
  for (const auto& [ini, date] : rows) {
    user.Do("date order", [ini = ini] { std::ofstream(platform::WindowsDirectory() / "WIN.INI") << ini; })
        .Do("select", [&] { Replace(Form().bas__module_name)(); })
        .Check([&, ini = ini] { EXPECT_EQ(State().FocusArea, "KEY") << ini; })
        .Type("newlst")
        .Tab()
        .Check([&, ini = ini, date = date] {
          EXPECT_EQ(State().FormMode, "INSERT") << ini;
          EXPECT_EQ(Form().bas__programmer_date.Text(), date) << ini;
          EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "programmer_date", 0), date) << ini;
          EXPECT_EQ(stbma_ms_GetBufferValue("VALID", kGeneral, "programmer_date", 0), "Y") << ini;
          EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "gen_date", 0), "240314");
          EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "latest_update", 0), "240314");
        });
  }
  user.Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

}  // namespace
}  // namespace stab::testing
