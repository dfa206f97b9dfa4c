// The new design module wizard in the running builder on the demo dataset
// KIVROD, opened by the scripted user from the Design menu with the project
// ORDERS open: a master-table module on RESERVATION with columns on the
// main form and a tab, a select-table module on VEHICLE with its grid and a
// selection criterion, the refusals of the pages and of Finish, and Cancel
// on every page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/builder/mtab/design_module_data.h"
#include "design/builder/project_files/client_project.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/stab/select_module_data.h"
#include "design/builder/project_manager/com_object_windows.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/project_manager/project_edits.h"
#include "design/builder/wizards/module_wizards.h"
#include "design/builder/wizards/tests/layout_check.h"
#include "design/builder/wizards/tests/orders_project.h"
#include "design/builder/wizards/wizard_data.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "design/generator/driver/job_loop.h"
#include "design/generator/driver/tests/recording_ui.h"
#include "design/generator/reader/job_steps.h"
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"
#include "platform/base/text.h"
#include "platform/base/nocase.h"
#include "platform/base/windir.h"
#include "platform/base/winpath.h"
#include "platform/testing/testing.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace wizards::testing {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using forms::vbOK;
using Rows = std::vector<std::string>;

class NewModWizardTest : public OrdersProjectTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    mtab::mtbma_data().Reset();
    stab::stbma_data().Reset();
    std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=2\r\n";
  }
  void TearDown() override {
    mtab::mtbma_data().Reset();
    stab::stbma_data().Reset();
    MainWindowTest::TearDown();
  }

  static NewModWizard& W() {
    auto* w = dynamic_cast<NewModWizard*>(forms::ActiveForm());
    if (!w) throw std::runtime_error("the wizard is not the active window");
    return *w;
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
  // The user clicks the entry `text` of a list.
  static void Pick(forms::ListBox& list, const std::string& text) {
    for (int i = 0; i < list.ListCount(); ++i)
      if (list.List(i) == text) return list.UserClickItem(i);
    throw std::runtime_error(list.name() + " holds no " + text);
  }
  static void PickCombo(forms::ComboBox& combo, const std::string& text) {
    for (int i = 0; i < combo.ListCount(); ++i)
      if (combo.List(i) == text) return combo.UserChoose(i);
    throw std::runtime_error(combo.name() + " holds no " + text);
  }
  forms::ScriptedUser& NewModule(forms::ScriptedUser& user) {
    return user.Menu(frame->M("design_menu")).Menu(frame->M("newdm_m_item")).Check([] {
      EXPECT_EQ(W().name(), "newmod_wizard");
    });
  }
  // Types the names on the final page (each box's text replaced) and
  // presses Finish.
  static forms::ScriptedUser& Names(forms::ScriptedUser& user, const std::string& name, const std::string& title,
                                    const std::string& description = "") {
    user.Do("name", [] { Replace(W().module_name)(); }).Type(name);
    if (!title.empty()) user.Do("title", [] { Replace(W().window_title)(); }).Type(title);
    if (!description.empty()) user.Do("description", [] { Replace(W().mod_descr)(); }).Type(description);
    return user.Do("finish", [] { W().com_finish.UserClick(); });
  }
  Rows Modules() { return Query("SELECT module_name FROM qvd_screen_general ORDER BY module_name"); }
  // A module `to` with the row of module `from` (and with its form fields
  // when `fields`).
  void CopyModule(const std::string& from, const std::string& to, bool fields) {
    for (const char* table : {"qvd_screen_general", "qvd_screen_fldpan"}) {
      if (std::string(table) == "qvd_screen_fldpan" && !fields) break;
      Query(std::string("CREATE TEMP TABLE g AS SELECT * FROM ") + table + " WHERE module_name = '" + from + "'");
      Query("UPDATE g SET module_name = '" + to + "'");
      Query(std::string("INSERT INTO ") + table + " SELECT * FROM g");
      Query("DROP TABLE g");
    }
    Query("UPDATE qvd_screen_general SET pc_shortname = '" + platform::ToLowerAscii(to) + "' WHERE module_name = '" +
          to + "'");
  }
};

// The master-table module on RESERVATION and the select-table module on
// VEHICLE: their rows, form fields, tab caption and selection criterion in
// the design database, their lines in the project file, and the
// generator's reader on both.
TEST_F(NewModWizardTest, CreatesAMasterTableAndASelectTableModule) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user);
  NewModule(user)
      .Check([] {
        NewModWizard& w = W();
        EXPECT_EQ(w.Caption, "Create a New Design Module (Basic Properties)");
        EXPECT_TRUE(w.frame_prop.Visible());
        EXPECT_FALSE(w.frame_define_form.Visible());
        EXPECT_TRUE(w.opt_mtab.Value());
        EXPECT_FALSE(w.com_back_prop.Enabled());
        EXPECT_FALSE(w.base_server.Visible());
        EXPECT_EQ(w.module_name.MaxLength, 7);
        // Tables in the design database's order of their names, in small
        // letters (the demo dictionary stores capitals), the first chosen.
        ASSERT_GT(w.base_table.ListCount(), 3);
        EXPECT_EQ(w.base_table.ListIndex(), 0);
        EXPECT_TRUE(Holds(w.base_table, "reservation"));
        const Rows tables = Entries(w.base_table);
        EXPECT_TRUE(std::is_sorted(tables.begin(), tables.end(), [](const std::string& a, const std::string& b) {
          return platform::ToUpperAscii(a) < platform::ToUpperAscii(b);
        }));
        EXPECT_TRUE(std::all_of(tables.begin(), tables.end(),
                                [](const std::string& t) { return t == platform::ToLowerAscii(t); }));
        EXPECT_EQ(w.lists.tab_define_form.Count(), 9);
      })
      .Do("choose reservation", [] { PickCombo(W().base_table, "reservation"); })
      .Check([] {
        NewModWizard& w = W();
        // The key column is on the main form at once; the other base-table
        // columns are on offer first, then those of the related tables.
        EXPECT_EQ(Entries(w.lists.included_col), Rows{"*_reservation.reservation_id"});
        EXPECT_EQ(w.lists.available_col.List(0).rfind("_reservation.", 0), 0u);
        EXPECT_TRUE(Holds(w.lists.available_col, "_reservation.re_note"));
        EXPECT_TRUE(Holds(w.lists.available_col, "vehicle.ve_note"));
        EXPECT_TRUE(Holds(w.lists.available_col, "customer.customer_id"));
        EXPECT_FALSE(Holds(w.lists.available_col, "_reservation.reservation_id"));
      })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Check([] {
        EXPECT_EQ(W().Caption, "Create a New Design Module (Define Form)");
        EXPECT_TRUE(W().frame_define_form.Visible());
        EXPECT_FALSE(W().frame_prop.Visible());
      })
      // The key column stays on the main form.
      .Do("key out", [] {
        Pick(W().lists.included_col, "*_reservation.reservation_id");
        W().lists.com_left_one.UserClick();
      })
      .Answer(vbOK, "The primary key columns must be included in the main form.")
      .Do("note in", [] {
        Pick(W().lists.available_col, "_reservation.re_note");
        W().lists.com_right_one.UserClick();
      })
      .Do("total in", [] {
        Pick(W().lists.available_col, "_reservation.re_total_amt");
        W().lists.com_right_one.UserClick();
      })
      .Do("up", [] {
        Pick(W().lists.included_col, "_reservation.re_total_amt");
        W().lists.com_up.UserClick();
      })
      .Check([] {
        EXPECT_EQ(Entries(W().lists.included_col),
                  (Rows{"*_reservation.reservation_id", "_reservation.re_total_amt", "_reservation.re_note"}));
        EXPECT_FALSE(Holds(W().lists.available_col, "_reservation.re_note"));
      })
      .Do("tab 1", [] { W().lists.tab_define_form.UserSelect(2); })
      .Check([] {
        NewModWizard& w = W();
        EXPECT_TRUE(w.TabCaption(1).Visible());
        EXPECT_TRUE(w.lists.Included(1).Visible());
        EXPECT_FALSE(w.lists.included_col.Visible());
        EXPECT_EQ(forms::ActiveControl(), &w.TabCaption(1));
        // Its label, as Define Form has it.
        EXPECT_TRUE(w.lists.txt_caption.Visible());
        EXPECT_EQ(w.lists.txt_caption.Caption, "Caption:");
      })
      .Type("Status *|* R/O")
      .Do("status and vehicle in", [] {
        Pick(W().lists.available_col, "_reservation.re_status_flag");
        W().lists.com_right_one.UserClick();
        Pick(W().lists.available_col, "vehicle.ve_manuf_make");
        W().lists.com_right_one.UserClick();
      })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Check([] { EXPECT_EQ(W().Caption, "Create a New Design Module (Final Screen)"); });
  Names(user, "RES MNT", "Reservations").Check([] { EXPECT_NE(forms::ActiveForm()->name(), "newmod_wizard"); });

  NewModule(user)
      .Do("stab", [] { W().opt_stab.UserClick(); })
      .Do("choose vehicle", [] { PickCombo(W().base_table, "vehicle"); })
      .Check([] {
        NewModWizard& w = W();
        // No updating server: the key is on offer like any column.
        EXPECT_TRUE(Entries(w.lists.included_col).empty());
        EXPECT_TRUE(Holds(w.lists.available_col, "_vehicle.vehicle_id"));
        EXPECT_EQ(w.lists.tab_define_form.Count(), 1);
        EXPECT_EQ(w.lists.tab_define_form.Tab(1).caption, "Grid");
        EXPECT_EQ(Entries(w.mtab_server), Rows{"<No Servers Found>"});
        EXPECT_FALSE(w.chk_upd_stab.Enabled());
        // The key column is a selection column at once.
        EXPECT_EQ(Entries(w.included_selcrit), Rows{"vehicle.vehicle_id"});
        EXPECT_TRUE(Holds(w.available_selcrit, "vehicle.ve_manuf_make"));
      })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("columns in", [] {
        for (const char* e : {"_vehicle.vehicle_id", "_vehicle.type_id", "_vehicle.ve_manuf_make"}) {
          Pick(W().lists.available_col, e);
          W().lists.com_right_one.UserClick();
        }
        // A second column of the same name may not join the grid.
        Pick(W().lists.available_col, "veh_type.type_id");
        W().lists.com_right_one.UserClick();
      })
      .Answer(vbOK, "Duplicate column names are not allowed in the included list.\r\nThe column 'type_id' is already "
                    "included.")
      .Check([] {
        EXPECT_EQ(Entries(W().lists.included_col),
                  (Rows{"_vehicle.vehicle_id", "_vehicle.type_id", "_vehicle.ve_manuf_make"}));
      })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Check([] { EXPECT_EQ(W().Caption, "Create a New Design Module (Selection Criteria)"); })
      // The page's column information: the column's domain.
      .Do("column info", [] {
        W().com_colinfo_sel.UserClick();
        Pick(W().available_selcrit, "vehicle.ve_manuf_make");
      })
      .Check([this] {
        NewModWizard& w = W();
        EXPECT_EQ(w.com_colinfo_sel.Caption, "Hide Column &Info");
        EXPECT_EQ(w.colinfo_frame_sel.Caption, " Available Column, 'vehicle.ve_manuf_make' ");
        EXPECT_EQ(Rows{w.col_domain_sel.Caption}, Query("SELECT domain_name FROM qvd_libdef_fields WHERE table_name = "
                                                        "'VEHICLE' AND column_name = 'VE_MANUF_MAKE'"));
        EXPECT_FALSE(w.col_dtype_sel.Caption.empty());
      })
      .Do("make in", [] {
        Pick(W().available_selcrit, "vehicle.ve_manuf_make");
        W().com_right_one_sel.UserClick();
      })
      .Do("next", [] { W().com_next_selcrit.UserClick(); })
      .Do("name", [] { W().module_name.SetFocus(); })
      .Type("vehlst")
      .Do("finish", [] { W().com_finish.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "newmod_wizard"); });
  Start(user);

  // The module rows.
  EXPECT_EQ(Query("SELECT build_block FROM qvd_screen_general WHERE module_name = 'RESMNT'"), Rows{"M_TAB"});
  EXPECT_EQ(Query("SELECT pc_shortname FROM qvd_screen_general WHERE module_name = 'RESMNT'"), Rows{"resmnt"});
  EXPECT_EQ(Query("SELECT table_name FROM qvd_screen_general WHERE module_name = 'RESMNT'"), Rows{"RESERVATION"});
  EXPECT_EQ(Query("SELECT screen_heading FROM qvd_screen_general WHERE module_name = 'RESMNT'"), Rows{"Reservations"});
  EXPECT_EQ(Query("SELECT first_panel FROM qvd_screen_general WHERE module_name = 'RESMNT'"), Rows{"KK"});
  EXPECT_EQ(Query("SELECT build_block FROM qvd_screen_general WHERE module_name = 'VEHLST'"), Rows{"S_TAB"});
  EXPECT_EQ(Query("SELECT pc_modal FROM qvd_screen_general WHERE module_name = 'VEHLST'"), Rows{"N"});
  EXPECT_EQ(Query("SELECT storage_code FROM qvd_screen_general WHERE module_name = 'VEHLST'"), Rows{"N"});
  // The form fields in list order, on their panels, with their types.
  EXPECT_EQ(Query("SELECT panel_name || ' ' || table_name || '.' || column_name || ' ' || field_type || ' ' || "
                  "screen_group FROM qvd_screen_fldpan WHERE module_name = 'RESMNT' ORDER BY panel_name, input_order"),
            (Rows{"WOLK_PC_DBOX_BP RESERVATION.RESERVATION_ID K 1", "WOLK_PC_DBOX_BP RESERVATION.RE_TOTAL_AMT I 2",
                  "WOLK_PC_DBOX_BP RESERVATION.RE_NOTE I 2", "WOLK_PC_DBOX_E1 RESERVATION.RE_STATUS_FLAG I 2",
                  "WOLK_PC_DBOX_E1 VEHICLE.VE_MANUF_MAKE V 2"}));
  EXPECT_EQ(Query("SELECT handbook_head FROM qvd_screen_fldpan WHERE module_name = 'RESMNT' AND column_name = "
                  "'RE_STATUS_FLAG'"),
            Rows{"Status, R/O/I"});
  EXPECT_EQ(Query("SELECT border_label FROM qvd_screen_panels WHERE module_name = 'RESMNT' AND panel_name = "
                  "'WOLK_PC_DBOX_E1'"),
            Rows{"Status *|* R/O"});
  EXPECT_EQ(Query("SELECT column_name || ' ' || field_type || ' ' || pc_col_pos FROM qvd_screen_fldpan WHERE "
                  "module_name = 'VEHLST' ORDER BY pc_col_pos"),
            (Rows{"VEHICLE_ID V 1", "TYPE_ID V 2", "VE_MANUF_MAKE V 3"}));
  EXPECT_EQ(Query("SELECT select_nr || ' ' || column_name || ' ' || select_type FROM qvd_common_select WHERE "
                  "module_name = 'VEHLST' ORDER BY select_nr"),
            (Rows{"01 VEHICLE_ID =", "02 VE_MANUF_MAKE ="}));
  // Both are in the project file.
  const std::string vbp = ProjectFile();
  EXPECT_NE(vbp.find("\\RESMNTB.FRM\r\n"), std::string::npos) << vbp;
  EXPECT_NE(vbp.find("\\VEHLSTB.FRM\r\n"), std::string::npos) << vbp;
  EXPECT_NE(vbp.find("\\RESMNT1.FRM\r\n"), std::string::npos) << vbp;
  // Both are menu items of the application, in front of its exit item.
  EXPECT_EQ(ProjectFile("ORDERSM.FRM"),
            "Begin VB.MDIForm ORDERSM\r\n   Begin VB.Menu file_menu\r\n"
            "      Begin VB.Menu resmnt_item\r\n         Caption = \"resmnt\"\r\n      End\r\n"
            "      Begin VB.Menu vehlst_item\r\n         Caption = \"vehlst\"\r\n      End\r\n"
            "      Begin VB.Menu WOLK_End_Application\r\n         Caption = \"E&xit\"\r\n      End\r\n   End\r\n"
            "End\r\nConst CurrMware = \"ODBC\"\r\n"
            "Private Sub resmnt_item_Click ()\r\n\r\n' Activate Design Module resmnt\r\n\r\n"
            "    Call resmntc_Act(\"ORDERSM\", 0, \"WOLK_TOP_MENU\", Me)\r\nEnd Sub\r\n"
            "Private Sub vehlst_item_Click ()\r\n\r\n' Activate Design Module vehlst\r\n\r\n"
            "    Call vehlstc_Act(\"ORDERSM\", 0, \"WOLK_TOP_MENU\", Me)\r\nEnd Sub\r\n"
            "Private Sub about_item_Click ()\r\nEnd Sub\r\n");
  EXPECT_EQ(project_files::gVsEditedFileWord, "MDIform");

  // A generation run reads both designs; each job's log says so. (The
  // step sequences that write the source files are not run here.)
  platform::testing::TempDir out;
  generator::GenerationSettings settings;
  settings.ProjectName = "ORDERS";
  settings.ClientSourceDir = out.path().string() + "\\";
  settings.GenMode = "NEW";
  settings.TemplateVersion = "VB4";
  settings.PlainServerEnv = "Y";
  std::ofstream(out / "ORDERSC.GEN", std::ios::binary) << "#|#DATASET=KIVROD\r\n#|#MODULE=RESMNT\r\n#|#MODULE=VEHLST\r\n";
  generator::reader::ResetReaderStmts();
  generator::reader::DesignIndexes d;
  generator::GenerationSteps steps;
  generator::reader::AddDesignReaderSteps(steps, d);
  std::vector<std::string> read;
  steps.ReadDictTables = [](const generator::GenerationSettings&, generator::JobContext&) { return std::string(); };
  steps.RunSequence = [&](std::string_view kind, const generator::GenerationSettings&, generator::JobContext&) {
    read.push_back(std::string(kind) + " " + d.job.gVsMainTable);
    return std::string();
  };
  generator::testing::RecordingUi ui;
  EXPECT_TRUE(generator::GenerateModules(settings, steps, ui).empty());
  EXPECT_EQ(read, (Rows{"M_TAB reservation", "S_TAB vehicle"}));
  for (const char* prefix : {"resmnt", "vehlst"}) {
    const std::string log =
        platform::ReadFileBytes(out.path() / (std::string(prefix) + "C.LOG")).value_or("<none>");
    EXPECT_EQ(log.rfind("Code Generation ok.\r\n", 0), 0u) << log;
    EXPECT_NE(log.find("Log status: Design DB read and analyzed.\r\n"), std::string::npos) << log;
  }
}

// Cancel on each page closes the wizard and leaves the design database and
// the project file as they were.
// The selection page's open Column Information follows the lists: after
// the base table changed, Next from the form page shows it anew for the
// remembered column instead of leaving it empty.
TEST_F(NewModWizardTest, TheSelectionPageShowsItsColumnInformationAnew) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto to_selection = [&](const std::string& table, const std::string& column) {
    user.Do("choose " + table, [=] { PickCombo(W().base_table, table); })
        .Do("next", [] { W().com_next_prop.UserClick(); })
        .Do("column in",
            [=] {
              Pick(W().lists.available_col, column);
              W().lists.com_right_one.UserClick();
            })
        .Do("next", [] { W().com_next_define_form.UserClick(); });
  };
  OpenProject(user);
  NewModule(user).Do("stab", [] { W().opt_stab.UserClick(); });
  to_selection("vehicle", "_vehicle.vehicle_id");
  user.Do("column info",
          [] {
            W().com_colinfo_sel.UserClick();
            Pick(W().available_selcrit, "vehicle.ve_manuf_make");
          })
      .Check([] { EXPECT_EQ(W().colinfo_frame_sel.Caption, " Available Column, 'vehicle.ve_manuf_make' "); })
      .Do("back", [] { W().com_back_selcrit.UserClick(); })
      .Do("back", [] { W().com_back_define_form.UserClick(); });
  to_selection("customer", "_customer.customer_id");
  user.Check([] {
        NewModWizard& w = W();
        EXPECT_EQ(w.Caption, "Create a New Design Module (Selection Criteria)");
        EXPECT_TRUE(w.colinfo_frame_sel.Visible());
        // The first available entry of the new table is the remembered one.
        EXPECT_EQ(w.colinfo_frame_sel.Caption, " Available Column, 'customer.comp_name_id' ");
        EXPECT_EQ(w.col_descr_sel.Caption, "Company Name");
      })
      .Do("cancel", [] { W().com_cancel_selcrit.UserClick(); });
  Start(user);
}

TEST_F(NewModWizardTest, CancelOnEveryPageLeavesNothingBehind) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user);
  Rows before;
  user.Do("modules", [&] { before = Modules(); });
  auto cancelled = [&] {
    EXPECT_NE(forms::ActiveForm()->name(), "newmod_wizard");
    EXPECT_EQ(Modules(), before);
    EXPECT_EQ(ProjectFile(), kProjectFile);
    EXPECT_EQ(ProjectFile("ORDERSM.FRM"), kMainForm);
  };
  NewModule(user).Do("cancel", [] { W().com_cancel_prop.UserClick(); }).Check(cancelled);
  NewModule(user)
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("cancel", [] { W().com_cancel_define_form.UserClick(); })
      .Check(cancelled);
  NewModule(user)
      .Do("connection", [] { W().chk_conn.UserClick(); })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Check([] { EXPECT_TRUE(W().frame_conn.Visible()); })
      .Do("cancel", [] { W().com_cancel_conn.UserClick(); })
      .Check(cancelled);
  NewModule(user)
      .Do("stab", [] { W().opt_stab_modal.UserClick(); })
      .Check([] { EXPECT_EQ(W().chk_menu_item.Value(), forms::vbUnchecked); })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("one in", [] { W().lists.com_right_one.UserClick(); })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Do("cancel", [] { W().com_cancel_selcrit.UserClick(); })
      .Check(cancelled);
  NewModule(user)
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Do("name", [] { W().module_name.SetFocus(); })
      .Type("NEWONE")
      .Do("escape", [] { W().com_cancel_finish.UserClick(); })
      .Check(cancelled);
  Start(user);
}

// F1 opens the help on the wizard's keyword; Alt+G the Guide Me of the
// page in view, on every page of a selection module.
TEST_F(NewModWizardTest, KeysOpenHelpAndTheGuideOfThePage) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user);
  auto guide = [&](const std::string& id) { mainwindow::testing::GuideKeySteps(user, "newmod_wizard", id); };
  NewModule(user);
  mainwindow::testing::HelpKeySteps(user, "newmod_wizard");
  user.Do("stab", [] { W().opt_stab.UserClick(); });
  guide("NEWDM_BASICS");
  user.Do("next", [] { W().com_next_prop.UserClick(); }).Do("one in", [] { W().lists.com_right_one.UserClick(); });
  guide("STAB_FORM");
  user.Do("next", [] { W().com_next_define_form.UserClick(); });
  guide("NEWSTAB_SELCRIT");
  user.Do("criterion in", [] { W().com_right_one_sel.UserClick(); })
      .Do("next", [] { W().com_next_selcrit.UserClick(); });
  guide("NEWDM_FINAL");
  user.Do("cancel", [] { W().com_cancel_finish.UserClick(); });
  Start(user);
}

// The lists' statements take every value they compare as a parameter, which
// a driver that binds values binds: the kind of table, the server part and
// the building block as well as the base table. (The embedded database's
// driver takes them as literals.) A client-only project reads its base
// servers and its updating servers among the server modules; a project with
// both parts its updating servers among its own modules.
TEST_F(NewModWizardTest, TheListsComparedValuesAreParameters) {
  struct Case {
    const char* kind;
    std::string base_servers, updating_servers;
  };
  // A client-only project's statements name a module by module_name.
  const std::string both = "SELECT pc_shortname FROM qvd_screen_general WHERE table_name = ? AND ";
  const std::string client = "SELECT module_name FROM qvd_screen_general WHERE table_name = ? AND ";
  const Case cases[] = {
      {"ClientAndServer", "", both + "build_block = ? ORDER BY pc_shortname ASC"},
      {"ClientOnly", client + "first_panel = ? AND build_block = ? ORDER BY module_name ASC",
       client + "build_block = ? AND first_panel = ? ORDER BY module_name ASC"},
  };
  const bool bind = design::gVbBindParams;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user).Do("CUSTMAS a server module in the project", [this] {
    std::ofstream(ProjectDir() / "ORDERSM.VBP", std::ios::binary) << "Form=M\\CustMasB.FRM\r\n" << kProjectFile;
    project_manager::design_tviews().RefreshNavigator();
    Query("UPDATE qvd_screen_general SET first_panel = 'SO' WHERE module_name = 'CUSTMAS'");
  });
  for (const Case& c : cases) {
    user.Do(c.kind, [c] {
      design::gVsProjectType = c.kind;
      design::gVbBindParams = true;
    });
    NewModule(user)
        .Check([c] {
          EXPECT_TRUE(design::pODBC_stmtIsPrepared(
              WizardStmt("TABLES"), "SELECT table_name FROM qvd_libdef_relations WHERE table_type <> ? ORDER BY "
                                    "table_name ASC"))
              << c.kind;
          EXPECT_TRUE(Holds(W().base_table, "customer")) << c.kind;
        })
        .Do("customer", [] { PickCombo(W().base_table, "customer"); })
        .Check([c] {
          if (c.base_servers.empty()) return;
          EXPECT_TRUE(design::pODBC_stmtIsPrepared(WizardStmt("BASE_SERVERS"), c.base_servers)) << c.kind;
          EXPECT_EQ(Entries(W().base_server), Rows{"CUSTMASDBEntity"}) << c.kind;
        })
        .Do("stab", [] { W().opt_stab.UserClick(); })
        .Check([c] {
          EXPECT_TRUE(design::pODBC_stmtIsPrepared(WizardStmt("UPD_SERVERS"), c.updating_servers)) << c.kind;
          EXPECT_EQ(Entries(W().mtab_server), Rows{"CUSTMASDBEntity"}) << c.kind;
        })
        .Do("cancel", [] { W().com_cancel_prop.UserClick(); });
  }
  user.Do("back", [bind] { design::gVbBindParams = bind; });
  Start(user);
  design::gVbBindParams = bind;
}

// Every page as each kind of project presents it, for a maintenance and a
// selection module: nothing shown without a size, beyond its frame or over
// another control. (A client-only project offers no later page without a
// base server.)
TEST_F(NewModWizardTest, EveryPageHasItsControlsPlacedInEveryKindOfProject) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user);
  std::vector<std::string> bad;
  // The control type, its label and its marker: none in a server-only
  // project.
  auto control_type = [](const std::string& kind, bool selection) {
    return [kind, selection] {
      NewModWizard& w = W();
      const std::vector<forms::Control*> items =
          selection ? std::vector<forms::Control*>{&w.t_cntrl_sel, &w.col_cntrl_sel, &w.s_cntrl_sel}
                    : std::vector<forms::Control*>{&w.t_cntrl_type, &w.col_cntrl, &w.s_cntrl_type};
      for (forms::Control* c : items) EXPECT_EQ(c->Visible(), kind != "ServerOnly") << kind << " " << c->name();
    };
  };
  auto look = [&bad](const std::string& where) {
    return [&bad, where] {
      for (const std::string& b : Misplaced(W())) bad.push_back(where + ": " + b);
    };
  };
  for (const std::string kind : {"ClientAndServer", "ServerOnly", "ClientOnly"}) {
    user.Do(kind, [kind] { design::gVsProjectType = kind; });
    NewModule(user)
        .Check(look(kind + " properties"))
        .Do("stab", [] { W().opt_stab.UserClick(); })
        .Check(look(kind + " STAB properties"))
        .Do("mtab", [] { W().opt_mtab.UserClick(); });
    if (kind == "ClientOnly") {
      user.Do("cancel", [] { W().com_cancel_prop.UserClick(); });
      continue;
    }
    user.Do("connection", [] { W().chk_conn.UserClick(); })
        .Do("next", [] { W().com_next_prop.UserClick(); })
        .Do("column info", [] { W().com_colinfo.UserClick(); })
        .Check(look(kind + " form columns"))
        .Check(control_type(kind, false))
        .Do("next", [] { W().com_next_define_form.UserClick(); })
        .Check(look(kind + " connection"))
        .Do("next", [] { W().com_next_conn.UserClick(); })
        .Check(look(kind + " final page"))
        .Do("back", [] { W().com_back_finish.UserClick(); })
        .Do("back", [] { W().com_back_conn.UserClick(); })
        .Do("back", [] { W().com_back_define_form.UserClick(); })
        .Do("stab", [] { W().opt_stab.UserClick(); })
        .Do("no connection", [] { W().chk_conn.UserClick(); })
        .Do("next", [] { W().com_next_prop.UserClick(); })
        .Do("one in", [] { W().lists.com_right_one.UserClick(); })
        .Check(look(kind + " STAB form columns"))
        .Do("next", [] { W().com_next_define_form.UserClick(); })
        .Do("column info", [] { W().com_colinfo_sel.UserClick(); })
        .Check(look(kind + " selection criteria"))
        .Check(control_type(kind, true))
        .Do("next", [] { W().com_next_selcrit.UserClick(); })
        .Check([kind] {
          NewModWizard& w = W();
          EXPECT_TRUE(w.frame_finish.Visible());
          // Without a window title the description takes its row.
          if (kind == "ServerOnly") {
            EXPECT_FALSE(w.window_title.Visible());
            EXPECT_EQ(w.mod_descr.Top, w.window_title.Top);
            EXPECT_EQ(w.t_description.Top, w.t_window_title.Top);
          }
        })
        .Check(look(kind + " STAB final page"))
        .Do("cancel", [] { W().com_cancel_finish.UserClick(); });
  }
  Start(user);
  EXPECT_EQ(bad, std::vector<std::string>{});
}

// What the pages and Finish refuse: an empty form, a name that is empty,
// not an identifier or taken; an empty or too long selection list.
TEST_F(NewModWizardTest, RefusesWhatCannotBeStored) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user);
  NewModule(user)
      .Do("stab", [] { W().opt_stab.UserClick(); })
      .Do("choose vehicle", [] { PickCombo(W().base_table, "vehicle"); })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Answer(vbOK, "No columns included. Please select one or more columns from the available list.")
      .Check([] { EXPECT_TRUE(W().frame_define_form.Visible()); })
      .Do("one in", [] { W().lists.com_right_one.UserClick(); })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Do("criteria out", [] { W().com_left_all_sel.UserClick(); })
      .Do("next", [] { W().com_next_selcrit.UserClick(); })
      .Answer(vbOK, "No selection columns included. Please select one or more columns from the available list.")
      .Do("criteria in", [] { W().com_right_all_sel.UserClick(); })
      .Check([] { ASSERT_GE(W().included_selcrit.ListCount(), 10); })
      .Do("next", [] { W().com_next_selcrit.UserClick(); })
      .Answer(vbOK, "Max 9 selection columns can be included. Please remove one or more columns from the included list.")
      .Do("criteria out", [] { W().com_left_all_sel.UserClick(); })
      .Do("one in", [] { W().com_right_one_sel.UserClick(); })
      .Do("next", [] { W().com_next_selcrit.UserClick(); })
      .Do("finish", [] { W().com_finish.UserClick(); })
      .Answer(vbOK, "Module Name is mandatory. Please enter a unique name for your Design Module.")
      .Do("name", [] { W().module_name.SetFocus(); })
      .Type("1AB")
      .Do("finish", [] { W().com_finish.UserClick(); })
      .Answer(vbOK,
              "Illegal Module Name.\r\n\r\nUse only A-Z, 0-9 and _.\r\nFirst character must be A-Z.\r\nAvoid _ as last "
              "charcter.")
      .Do("name", [] { W().module_name.SetFocus(); })
      .Do("select", [] { W().module_name.SetSelLength(3); })
      .Type("custmas")
      .Do("finish", [] { W().com_finish.UserClick(); })
      .Answer(vbOK, "Module 'custmas' already exists. Please enter a unique name for your Design Module.")
      .Check([] {
        EXPECT_EQ(W().module_name.Text(), "custmas");
        EXPECT_TRUE(W().frame_finish.Visible());
      })
      .Do("cancel", [] { W().com_cancel_finish.UserClick(); });
  Start(user);
  EXPECT_TRUE(Query("SELECT module_name FROM qvd_screen_general WHERE module_name = '1AB'").empty());
}

// A master-table module may stand on a view of one table, not on a view of
// several; a select-table module may stand on either. The same on a design
// database whose view tables are named with the word "vie"
// (qvd_libdef_vies, vie_name).
TEST_F(NewModWizardTest, AMasterTableModuleRefusesAMultitableView) {
  struct Case {
    const char* view;
    bool mtab;
    bool refused;
  };
  static const Case cases[] = {{"RESMULTI", true, true}, {"RESSINGLE", true, false}, {"RESMULTI", false, false}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user);
  user.Do("views", [&] {
    for (const char* view : {"RESMULTI", "RESSINGLE"}) {
      Query(std::string("INSERT INTO qvd_libdef_relations (table_name, table_type, comment_text) VALUES ('") + view +
            "', 'V', 'A view')");
      Query(std::string("INSERT INTO qvd_libdef_views (view_name, table_name, single_table) VALUES ('") + view +
            "', 'RESERVATION', '" + (std::string(view) == "RESMULTI" ? "N" : "Y") + "')");
    }
  });
  for (const char* word : {"view", "vie"}) {
    if (std::string(word) == "vie")
      user.Do("the view word vie", [this] {
        Query("ALTER TABLE qvd_libdef_views RENAME TO qvd_libdef_vies");
        Query("ALTER TABLE qvd_libdef_vies RENAME COLUMN view_name TO vie_name");
        design::gVsViewWord = "vie";
      });
    for (const Case& c : cases) {
      NewModule(user)
          .Do(c.mtab ? "mtab" : "stab", [&c] { (c.mtab ? W().opt_mtab : W().opt_stab).UserClick(); })
          .Do(std::string("choose ") + c.view, [&c] {
            for (int i = 0; i < W().base_table.ListCount(); ++i)
              if (platform::ToUpperAscii(W().base_table.List(i)) == c.view) return W().base_table.UserChoose(i);
            FAIL() << "no " << c.view << " among the base tables";
          })
          .Do("next", [] { W().com_next_prop.UserClick(); });
      if (c.refused) user.Answer(vbOK, "Multitable view is not allowed as basetable in a MTAB Design Module.");
      user.Check([&c] {
            EXPECT_EQ(W().frame_prop.Visible(), c.refused) << c.view << (c.mtab ? " MTAB" : " STAB");
            EXPECT_EQ(W().frame_define_form.Visible(), !c.refused) << c.view << (c.mtab ? " MTAB" : " STAB");
          })
          .Do("cancel", [] { (W().frame_prop.Visible() ? W().com_cancel_prop : W().com_cancel_define_form).UserClick(); });
    }
  }
  Start(user);
  design::gVsViewWord = "view";
}

// The base tables on offer: more than 50 arrive in pages of 50, in the
// order of their names, in small letters, without the local work tables,
// the first one chosen; a dictionary without tables, and one whose table
// list cannot be read (told with the driver's text), leave the list empty,
// and the window opens on its first page all the same.
TEST_F(NewModWizardTest, TheBaseTablesComeInPagesAndAFailedListIsTold) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user);
  Rows offered;
  user.Do("tables", [&] {
    for (int n = 1; n <= 120; ++n) {
      const std::string name = "WIDE" + std::to_string(1000 + n);
      Query("INSERT INTO qvd_libdef_relations (table_name, table_type, comment_text) VALUES ('" + name + "', '" +
            (n % 40 == 0 ? "L" : "T") + "', 'A table')");
    }
    offered = Query("SELECT LOWER(table_name) FROM qvd_libdef_relations WHERE table_type <> 'L' ORDER BY table_name");
    ASSERT_GT(offered.size(), 117u);
  });
  struct Case {
    const char* what;
    std::function<void()> prepare;
    const char* failure;  // the start of the box, or empty
    bool listed;
  };
  const Case cases[] = {
      {"many tables", [] {}, "", true},
      {"no tables", [this] { Query("DELETE FROM qvd_libdef_relations"); }, "", false},
      {"list unreadable",
       [this] { Query("ALTER TABLE qvd_libdef_relations RENAME COLUMN table_type TO table_type_gone"); },
       "Error while retrieving list of tables\r\n", false},
  };
  for (const Case& c : cases) {
    user.Do(c.what, c.prepare).Menu(frame->M("design_menu")).Menu(frame->M("newdm_m_item"));
    if (*c.failure) user.AnswerStartingWith(vbOK, c.failure);
    user.Check([&] {
          NewModWizard& w = W();
          EXPECT_TRUE(w.frame_prop.Visible()) << c.what;
          EXPECT_EQ(w.Caption, "Create a New Design Module (Basic Properties)") << c.what;
          EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault) << c.what;
          if (c.listed) {
            EXPECT_EQ(Entries(w.base_table), offered) << c.what;
            EXPECT_EQ(w.base_table.ListIndex(), 0) << c.what;
            EXPECT_FALSE(Holds(w.base_table, "wide1040")) << c.what;
          } else {
            EXPECT_EQ(w.base_table.ListCount(), 0) << c.what;
          }
          if (*c.failure) {
            const auto boxes = forms::GetJournal().Texts(forms::JournalKind::Box);
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(boxes.back().find(c.failure), std::string::npos) << boxes.back();
            EXPECT_NE(boxes.back().find("table_type"), std::string::npos) << boxes.back();
            EXPECT_NE(boxes.back().find(" | 48 -> "), std::string::npos) << boxes.back();
          }
        })
        .Do("cancel", [] { W().com_cancel_prop.UserClick(); });
  }
  Start(user);
}

// The final page's hint of each kind of project (the menu item's line
// outside server-only and web projects), and in a client-only project the
// refusal of Show Object Properties while no base server object is found.
TEST_F(NewModWizardTest, TheFinalHintAndTheServerObjectRefusalOfEachKindOfProject) {
  const std::string two = "Module Name is mandatory.\nIt is used for naming the generated source files.";
  const std::string menu = two +
                           "\n\nIf you check 'Include as menu item', the module will automatically be added as "
                           "menu item in the default menu of the Application Menu Structure.";
  struct Case {
    const char *kind, *client;
    std::string hint;
  };
  const Case cases[] = {{"ClientAndServer", "VB4", menu},
                        {"ServerOnly", "VB4", two},
                        {"ClientOnly", "VB4", menu},
                        {"ClientOnly", "VBS20", two}};
  const std::string client_kind = project_files::gVsClientKind;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user).Do("CUSTMAS a server object", [this] {
    Query("UPDATE qvd_screen_general SET first_panel = 'SO' WHERE module_name = 'CUSTMAS'");
  });
  for (const Case& c : cases) {
    const std::string what = std::string(c.kind) + " " + c.client;
    user.Do(what, [&c] {
      design::gVsProjectType = c.kind;
      project_files::gVsClientKind = c.client;
    });
    NewModule(user);
    if (std::string(c.kind) == "ClientOnly")
      user.Do("choose vehicle", [] { PickCombo(W().base_table, "vehicle"); })
          .Do("show", [] { W().com_showbaseCOM.UserClick(); })
          .Answer(vbOK, "No Server COM Objects are found, matching chosen Building Block and Base Table.")
          .Check([&what] {
            const auto boxes = forms::GetJournal().Texts(forms::JournalKind::Box);
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(boxes.back().find(" | 48 -> "), std::string::npos) << what << ": " << boxes.back();
            EXPECT_TRUE(W().frame_prop.Visible()) << what;
          });
    user.Do("choose customer", [] { PickCombo(W().base_table, "customer"); })
        .Do("next", [] { W().com_next_prop.UserClick(); })
        .Do("next", [] { W().com_next_define_form.UserClick(); })
        .Check([&what] { EXPECT_EQ(W().Caption, "Create a New Design Module (Final Screen)") << what; })
        .Do("hint", [] { W().com_hint_finish.UserClick(); })
        .Answer(vbOK, c.hint)
        .Check([&what] {
          const auto boxes = forms::GetJournal().Texts(forms::JournalKind::Box);
          ASSERT_FALSE(boxes.empty());
          EXPECT_NE(boxes.back().find(" | 64 -> "), std::string::npos) << what << ": " << boxes.back();
        })
        .Do("cancel", [] { W().com_cancel_finish.UserClick(); });
  }
  Start(user);
  project_files::gVsClientKind = client_kind;
}

// A view table that cannot be read stops Next of a master-table module with
// the driver's text; the page stays, and nothing is left half read.
TEST_F(NewModWizardTest, AViewThatCannotBeReadIsToldAndThePageStays) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user).Do("no such column", [this] {
    Query("ALTER TABLE qvd_libdef_views RENAME COLUMN single_table TO single_table_gone");
  });
  NewModule(user)
      .Do("choose reservation", [] { PickCombo(W().base_table, "reservation"); })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .AnswerStartingWith(vbOK, "Error while retrieving View\r\n")
      .Check([] {
        EXPECT_TRUE(W().frame_prop.Visible());
        EXPECT_FALSE(W().frame_define_form.Visible());
        EXPECT_EQ(W().Caption, "Create a New Design Module (Basic Properties)");
        const auto boxes = forms::GetJournal().Texts(forms::JournalKind::Box);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().find("single_table"), std::string::npos) << boxes.back();
        EXPECT_NE(boxes.back().find(" | 48 -> "), std::string::npos) << boxes.back();
      })
      .Do("cancel", [] { W().com_cancel_prop.UserClick(); });
  Start(user);
}

// The column facts of a base table of 55 columns, read in pages of 50:
// every column's control type, the check box of a one-character column
// whose domain is formatted "###" on the second page too.
TEST_F(NewModWizardTest, ColumnFactsOfAWideTableOnEveryPage) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user);
  user.Do("a wide table", [&] {
    Query("INSERT INTO qvd_libdef_relations (table_name, table_type, comment_text) VALUES ('WIDE', 'T', 'Wide')");
    Query("INSERT INTO qvd_libdef_gl_fields (domain_name, format_code) VALUES ('YESNO', '###')");
    for (int i = 1; i <= 55; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "C%02d", i);
      // C02 is stored as time, C03 and C04 have lists of values, C05 holds
      // two characters; every other column is a one-character flag.
      const std::string storage = i == 2 ? "T" : "A", lov = i == 3 ? "O" : i == 4 ? "C" : "";
      const std::string domain = i == 3 || i == 4 ? "" : "YESNO", stored = i == 5 ? "2" : "1";
      Query("INSERT INTO qvd_libdef_fields (table_name, column_name, key_part_1, comment_text, domain_name, "
            "data_type, char_input, decimals, storage_type, char_stored, lov_code) VALUES ('WIDE', '" +
            std::string(name) + "', '" + (i == 1 ? "1" : "0") + "', 'Flag', '" + domain + "', 'A', 1, 0, '" +
            storage + "', " + stored + ", '" + lov + "')");
    }
  });
  NewModule(user)
      .Do("choose wide", [] {
        for (int i = 0; i < W().base_table.ListCount(); ++i)
          if (platform::ToUpperAscii(W().base_table.List(i)) == "WIDE") return W().base_table.UserChoose(i);
        FAIL() << "no WIDE among the base tables";
      })
      .Check([] {
        std::map<std::string, std::string> control;
        for (const ColumnInfoRow& row : W().ColumnInfoTable())
          if (row[0] == "wide") control[row[1]] = row[5];
        ASSERT_EQ(control.size(), 55u);
        const std::map<std::string, std::string> special = {
            {"c02", "MASK ED.BOX"}, {"c03", "OPTIONBUTTON"}, {"c04", "COMBOBOX"}, {"c05", "TEXTBOX"}};
        for (const auto& [column, type] : control) {
          const auto it = special.find(column);
          EXPECT_EQ(type, it == special.end() ? "CHECKBOX" : it->second) << column;
        }
        // The key column stands in the included list at once.
        EXPECT_TRUE(Holds(W().lists.included_col, "*_wide.c01"));
      })
      .Do("cancel", [] { W().com_cancel_prop.UserClick(); });
  Start(user);
}

// A select-table module that updates records through the master-table
// module of its base table in the project: the key joins the grid at once
// and the base-table columns are input fields; the module names its
// updating module. Without updates the key is a plain column again.
TEST_F(NewModWizardTest, ASelectTableModuleUpdatesThroughAMasterTableModule) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  // The project holds CUSTMAS as the explorer lists it, whatever the case
  // of its file name.
  OpenProject(user).Do("CUSTMAS in the project", [this] {
    std::ofstream(ProjectDir() / "ORDERSM.VBP", std::ios::binary)
        << "Form=M\\CustMasB.FRM\r\n" << kProjectFile;
    project_manager::design_tviews().RefreshNavigator();
  });
  NewModule(user)
      .Do("stab", [] { W().opt_stab.UserClick(); })
      .Do("choose customer", [] { PickCombo(W().base_table, "customer"); })
      .Check([] {
        NewModWizard& w = W();
        EXPECT_EQ(Entries(w.mtab_server), Rows{"CUSTMASDBEntity"});
        EXPECT_TRUE(w.chk_upd_stab.Enabled());
        EXPECT_FALSE(w.mtab_server.Enabled());
        EXPECT_TRUE(Entries(w.lists.included_col).empty());
        // The lists were read anew: every move button starts enabled.
        for (forms::CommandButton* b : {&w.lists.com_right_one, &w.lists.com_right_all, &w.lists.com_left_one,
                                        &w.lists.com_left_all, &w.lists.com_up, &w.lists.com_down})
          EXPECT_TRUE(b->Enabled()) << b->name();
      })
      // The form-columns page shows them so, although its main list is
      // empty.
      .Do("next without updates", [] { W().com_next_prop.UserClick(); })
      .Check([] {
        NewModWizard& w = W();
        EXPECT_TRUE(w.frame_define_form.Visible());
        for (forms::CommandButton* b : {&w.lists.com_right_one, &w.lists.com_right_all, &w.lists.com_left_one,
                                        &w.lists.com_left_all, &w.lists.com_up, &w.lists.com_down})
          EXPECT_TRUE(b->Enabled()) << b->name();
      })
      .Do("back", [] { W().com_back_define_form.UserClick(); })
      .Do("updates", [] { W().chk_upd_stab.UserClick(); })
      .Check([] {
        NewModWizard& w = W();
        EXPECT_TRUE(w.mtab_server.Enabled());
        EXPECT_EQ(Entries(w.lists.included_col), Rows{"*_customer.customer_id"});
      })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("hint", [] { W().com_hint_define_form.UserClick(); })
      .Answer(vbOK,
              "The included list defines the grid columns in your new form where the order in the included list "
              "determines the column order in the grid.\n\nThe primary key columns in the basetable are mandatory in "
              "the included list (marked with '*').\nThe basetable columns are prefixed with a '_' to position them "
              "in the beginning of the sorted list of available columns.\n\nShow/Hide Column Info shows or hides "
              "detailed column information, retrieved from the Dictionary.")
      .Do("key out", [] { W().lists.com_left_all.UserClick(); })
      .Check([] { EXPECT_EQ(Entries(W().lists.included_col), Rows{"*_customer.customer_id"}); })
      .Do("name in", [] {
        Pick(W().lists.available_col, "_customer.cu_last_name");
        W().lists.com_right_one.UserClick();
      })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Check([] {
        // The selection page tells what to do and names its two lists.
        NewModWizard& w = W();
        EXPECT_EQ(w.text_sel_crit.Text(), " Which selection criteria do you want on your form? Select an available "
                                          "column and click the \">\" button.");
        EXPECT_EQ(w.t_available.Caption, "Available Selection Columns:");
        EXPECT_EQ(w.t_included.Caption, "Included Selection Columns:");
        EXPECT_EQ(w.t_available.container(), &w.frame_sel_crit);
        EXPECT_LE(w.t_available.Top + w.t_available.Height, w.available_selcrit.Top);
        EXPECT_EQ(w.t_included.Left, w.included_selcrit.Left);
      })
      .Do("hint", [] { W().com_hint_selcrit.UserClick(); })
      .Answer(vbOK,
              "At least one selection column in the included list is mandatory. Max 9 can be included.\n\nThe "
              "included list defines the selection input fields in your new form.\nThe order in the included list "
              "determines the tab order.\n\nShow/Hide Column Info shows or hides detailed column information, "
              "retrieved from the Dictionary.")
      .Do("next", [] { W().com_next_selcrit.UserClick(); })
      .Do("modal? no: back", [] { W().com_back_finish.UserClick(); })
      .Check([] { EXPECT_EQ(W().Caption, "Create a New Design Module (Selection Criteria)"); })
      .Do("next", [] { W().com_next_selcrit.UserClick(); })
      .Do("name", [] { W().module_name.SetFocus(); })
      .Type("custupd")
      .Do("finish", [] { W().com_finish.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "newmod_wizard"); });
  Start(user);
  EXPECT_EQ(Query("SELECT select_column FROM qvd_screen_general WHERE module_name = 'CUSTUPD'"), Rows{"CUSTMAS"});
  EXPECT_EQ(Query("SELECT column_name || ' ' || field_type || ' ' || screen_group FROM qvd_screen_fldpan WHERE "
                  "module_name = 'CUSTUPD' ORDER BY pc_col_pos"),
            (Rows{"CUSTOMER_ID K 2", "CU_LAST_NAME I 2"}));
}

// In a client project an updatable select-table module needs every key
// column of its base table among the form fields of its base server;
// without updates, and for a master-table module, there is no such check.
TEST_F(NewModWizardTest, AnUpdatableClientGridNeedsTheKeyInItsBaseServer) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user).Do("client only", [this] {
    design::gVsProjectType = "ClientOnly";
    // CUSTLST and CUSTMAS are the server objects of CUSTOMER; the grid's
    // base server CUSTLST lacks the key column.
    Query("UPDATE qvd_screen_general SET first_panel = 'SO' WHERE module_name IN ('CUSTMAS', 'CUSTLST')");
    Query("DELETE FROM qvd_screen_fldpan WHERE module_name = 'CUSTLST' AND column_name = 'CUSTOMER_ID'");
  });
  NewModule(user)
      .Do("stab", [] { W().opt_stab.UserClick(); })
      .Do("choose customer", [] { PickCombo(W().base_table, "customer"); })
      .Do("updates", [] { W().chk_upd_stab.UserClick(); })
      .Check([] {
        EXPECT_EQ(W().base_server.Text(), "CUSTLSTDBEntity");
        EXPECT_EQ(W().mtab_server.Text(), "CUSTMASDBEntity");
        EXPECT_FALSE(Holds(W().lists.included_col, "*_customer.customer_id"));
      })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Answer(vbOK,
              "An updatable STAB requires all basetable primary key columns to be included in the Base Server COM "
              "object.\r\n\r\nThe primary key column 'customer.customer_id' is not found in the CUSTLSTDBEntity "
              "Server object.\r\nPlease select another Base Server COM object.")
      .Check([] { EXPECT_TRUE(W().frame_prop.Visible()); })
      // Without updates in the grid the key is not needed.
      .Do("no updates", [] { W().chk_upd_stab.UserClick(); })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Check([] { EXPECT_TRUE(W().frame_define_form.Visible()); })
      .Do("back", [] { W().com_back_define_form.UserClick(); })
      .Do("mtab", [] { W().opt_mtab.UserClick(); })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Check([] { EXPECT_TRUE(W().frame_define_form.Visible()); })
      .Do("cancel", [] { W().com_cancel_define_form.UserClick(); });
  Start(user);
}

// A client-only project: the base server objects of the table, the columns
// that the server module holds (its key at once on the main form), the
// server's access shown as the column's type, and the new module's row
// naming its base server and taking the server's field types.
TEST_F(NewModWizardTest, AClientModuleWorksOnTheColumnsOfItsBaseServer) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user).Do("client only", [this] {
    design::gVsProjectType = "ClientOnly";
    // CUSTMAS is the server object of CUSTOMER; it leaves out CU_NOTE and
    // only shows CU_COUNTRY.
    Query("UPDATE qvd_screen_general SET first_panel = 'SO' WHERE module_name = 'CUSTMAS'");
    // A main form without an exit item takes no menu item.
    std::ofstream(ProjectDir() / "ORDERSM.FRM", std::ios::binary) << "Begin VB.MDIForm ORDERSM\r\nEnd\r\n";
    Query("DELETE FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND column_name = 'CU_NOTE'");
    Query("UPDATE qvd_screen_fldpan SET field_type = 'V' WHERE module_name = 'CUSTMAS' AND column_name = "
          "'CU_COUNTRY'");
  });
  NewModule(user)
      .Check([] {
        EXPECT_TRUE(W().base_server.Visible());
        EXPECT_EQ(W().module_name.MaxLength, 15);
        // The selection page's column information names the server's
        // operator.
        EXPECT_EQ(W().t_domain.Caption, "Type:");
        EXPECT_EQ(W().t_domain_sel.Caption, "Select:");
      })
      .Do("choose vehicle", [] { PickCombo(W().base_table, "vehicle"); })
      .Check([] {
        EXPECT_EQ(Entries(W().base_server), Rows{"<No Servers Found>"});
        EXPECT_TRUE(Entries(W().lists.available_col).empty());
        EXPECT_TRUE(Entries(W().lists.included_col).empty());
      })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Answer(vbOK, "You must select an existing Base Server COM Object.")
      .Do("choose customer", [] { PickCombo(W().base_table, "customer"); })
      .Check([] {
        NewModWizard& w = W();
        EXPECT_EQ(Entries(w.base_server), Rows{"CUSTMASDBEntity"});
        EXPECT_EQ(Entries(w.lists.included_col), Rows{"*_customer.customer_id"});
        EXPECT_TRUE(Holds(w.lists.available_col, "_customer.cu_country"));
        EXPECT_TRUE(Holds(w.lists.available_col, "company.co_phone_no"));
        EXPECT_FALSE(Holds(w.lists.available_col, "_customer.cu_note"));
        EXPECT_FALSE(Holds(w.lists.available_col, "company.co_street"));
      })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("column info", [] { W().com_colinfo.UserClick(); })
      .Do("country", [] { Pick(W().lists.available_col, "_customer.cu_country"); })
      .Check([] {
        NewModWizard& w = W();
        EXPECT_EQ(w.com_colinfo.Caption, "Hide Column &Info");
        EXPECT_EQ(w.colinfo_frame.Caption, " Available Column, 'customer.cu_country' ");
        EXPECT_EQ(w.col_domain.Caption, "Read Only");
        EXPECT_EQ(w.col_descr.Caption, "Country Code");
      })
      .Do("in", [] { W().lists.com_right_one.UserClick(); })
      .Do("first name in", [] {
        Pick(W().lists.available_col, "_customer.cu_first_name");
        W().lists.com_right_one.UserClick();
      })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Do("name", [] { W().module_name.SetFocus(); })
      .Type("cust_client")
      .Do("finish", [] { W().com_finish.UserClick(); })
      // The menu item cannot be added: the box names the main form file
      // alone, and the module is made all the same.
      .AnswerStartingWith(vbOK, "Error while editing file ")
      .Check([this] {
        const auto boxes = forms::GetJournal().Texts(forms::JournalKind::Box);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().find(" | Error while editing file " + project_files::ProjectMainFormFile() + " | "),
                  std::string::npos)
            << boxes.back();
        EXPECT_NE(forms::ActiveForm()->name(), "newmod_wizard");
        EXPECT_FALSE(fs::exists(ProjectDir() / "ORDERSM.TMP"));
      });
  Start(user);
  EXPECT_EQ(Query("SELECT print_form FROM qvd_screen_general WHERE module_name = 'CUST_CLIENT'"), Rows{"CUSTMAS"});
  EXPECT_EQ(Query("SELECT first_panel FROM qvd_screen_general WHERE module_name = 'CUST_CLIENT'"), Rows{"CO"});
  EXPECT_EQ(Query("SELECT column_name || ' ' || field_type FROM qvd_screen_fldpan WHERE module_name = 'CUST_CLIENT' "
                  "ORDER BY input_order, column_name"),
            (Rows{"CUSTOMER_ID K", "CU_COUNTRY V", "CU_FIRST_NAME I"}));
  EXPECT_NE(ProjectFile().find("\\CUST_CLIENTB.FRM\r\n"), std::string::npos) << ProjectFile();
  EXPECT_EQ(ProjectFile("ORDERSM.FRM"), "Begin VB.MDIForm ORDERSM\r\nEnd\r\n");
}

// "Define Module Connection" adds the Module Connection page after the
// form columns (before the selection criteria of a STAB module, before the
// final page of an MTAB module); Back returns through it. A modal STAB
// module cannot be connected. Nothing of the page is stored.
TEST_F(NewModWizardTest, TheModuleConnectionPageIsShownWhenAsked) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user);
  Rows before;
  user.Do("modules", [&] { before = Modules(); });
  NewModule(user)
      .Check([] {
        EXPECT_TRUE(W().chk_conn.Enabled());
        EXPECT_EQ(W().chk_conn.Value(), forms::vbUnchecked);
      })
      .Do("stab", [] { W().opt_stab.UserClick(); })
      .Do("connection", [] { W().chk_conn.UserClick(); })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("one in", [] { W().lists.com_right_one.UserClick(); })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Check([] {
        NewModWizard& w = W();
        EXPECT_EQ(w.Caption, "Create a New Design Module (Module Connection)");
        EXPECT_TRUE(w.frame_conn.Visible());
        EXPECT_FALSE(w.frame_define_form.Visible());
        EXPECT_EQ(w.frame_conn.Caption, " Module Connections ");
        EXPECT_EQ(w.conn_module.ListCount(), 0);
        EXPECT_EQ(Entries(w.com_button), (Rows{"1", "2", "3", "4", "5", "6", "7", "8"}));
        EXPECT_TRUE(w.opt_keyfld.Value());
      })
      .Do("next", [] { W().com_next_conn.UserClick(); })
      .Check([] { EXPECT_EQ(W().Caption, "Create a New Design Module (Selection Criteria)"); })
      .Do("back", [] { W().com_back_selcrit.UserClick(); })
      .Check([] { EXPECT_TRUE(W().frame_conn.Visible()); })
      .Do("back", [] { W().com_back_conn.UserClick(); })
      .Check([] { EXPECT_EQ(W().Caption, "Create a New Design Module (Define Form)"); })
      .Do("back", [] { W().com_back_define_form.UserClick(); })
      .Do("modal", [] { W().opt_stab_modal.UserClick(); })
      .Check([] {
        EXPECT_EQ(W().chk_conn.Value(), forms::vbUnchecked);
        EXPECT_FALSE(W().chk_conn.Enabled());
      })
      .Do("mtab", [] { W().opt_mtab.UserClick(); })
      .Check([] { EXPECT_TRUE(W().chk_conn.Enabled()); })
      .Do("connection", [] { W().chk_conn.UserClick(); })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Do("next", [] { W().com_next_conn.UserClick(); })
      .Check([] { EXPECT_EQ(W().Caption, "Create a New Design Module (Final Screen)"); })
      .Do("back", [] { W().com_back_finish.UserClick(); })
      .Check([] { EXPECT_EQ(W().Caption, "Create a New Design Module (Module Connection)"); })
      .Do("cancel", [] { W().com_cancel_conn.UserClick(); })
      .Check([&] {
        EXPECT_NE(forms::ActiveForm()->name(), "newmod_wizard");
        EXPECT_EQ(Modules(), before);
        EXPECT_EQ(ProjectFile(), kProjectFile);
      });
  Start(user);
}

// Show Object Properties on the base server object opens the Server COM
// Object Properties window on the chosen object, narrowed to the base table
// and building block; the object chosen there becomes the base server and
// the columns follow it. Cancel changes nothing.
TEST_F(NewModWizardTest, ShowObjectPropertiesChoosesTheBaseServer) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user).Do("client only, two server objects of CUSTOMER", [this] {
    design::gVsProjectType = "ClientOnly";
    Query("UPDATE qvd_screen_general SET first_panel = 'SO' WHERE module_name = 'CUSTMAS'");
    CopyModule("CUSTMAS", "CUST_SRV", false);
  });
  auto properties = [] { return dynamic_cast<project_manager::ShowComObject*>(forms::ActiveForm()); };
  NewModule(user)
      .Do("choose customer", [] { PickCombo(W().base_table, "customer"); })
      .Check([] {
        EXPECT_EQ(Entries(W().base_server), (Rows{"CUSTMASDBEntity", "CUSTxSRVDBEntity"}));
        EXPECT_EQ(W().base_server.Text(), "CUSTMASDBEntity");
        EXPECT_EQ(Entries(W().lists.included_col), Rows{"*_customer.customer_id"});
      })
      .Do("show", [] { W().com_showbaseCOM.UserClick(); })
      .Check([&] {
        auto* p = properties();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->com_object.Text(), "CUSTMASDBEntity");
        EXPECT_EQ(p->com_object.ListCount(), 2);
        EXPECT_EQ(p->BTable, "customer");
        EXPECT_EQ(p->BBlock, "MTAB");
        EXPECT_FALSE(p->SingleObject);
      })
      .Do("cancel", [&] { properties()->com_cancel.UserClick(); })
      .Check([] { EXPECT_EQ(W().base_server.Text(), "CUSTMASDBEntity"); })
      .Do("show", [] { W().com_showbaseCOM.UserClick(); })
      .Do("CUST_SRV", [&] { PickCombo(properties()->com_object, "CUSTxSRVDBEntity"); })
      .Do("OK", [&] { properties()->com_ok.UserClick(); })
      .Check([] {
        // CUST_SRV holds no fields: nothing to include.
        EXPECT_EQ(W().base_server.Text(), "CUSTxSRVDBEntity");
        EXPECT_TRUE(Entries(W().lists.included_col).empty());
      })
      .Do("cancel", [] { W().com_cancel_prop.UserClick(); });
  Start(user);
}

// The Click procedure of a menu item: the long form with its error handler
// for the class-based versions, the short one otherwise.
// Each criterion of a new module starts from fresh values: a column the
// dictionary lacks does not take over the type and heading of the one
// before it.
TEST_F(NewModWizardTest, ACriterionWithoutDictionaryRowTakesNothingFromThePreviousOne) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user).Do("criteria", [this] {
    NewModWizard w;
    w.module_name.SetText("VEHLST");
    const int slot = module_parts::selma_ms_AddBufferSlot();
    EXPECT_EQ(w.InsertSelectionCriterion(slot, 0, "vehicle.ve_manuf_make"), "Y") << design::gVsOdbcErrorText;
    EXPECT_EQ(w.InsertSelectionCriterion(slot, 1, "vehicle.no_such"), "Y") << design::gVsOdbcErrorText;
    EXPECT_EQ(Query("SELECT select_nr || ' ' || column_name || ' ' || select_type || ' ' || heading_text FROM "
                    "qvd_common_select WHERE module_name = 'VEHLST' ORDER BY select_nr"),
              (Rows{"01 VE_MANUF_MAKE = Manufacturer", "02 NO_SUCH"}));
  });
  Start(user);
}

// The module rows that Finish writes for each building block, with the
// name typed with a blank (refused while it begins with "_", the box
// showing it without the blank): every column of the row, the panels that
// keep the captions of the save when no tab holds a column, and a modal
// selection module with its two criteria, no menu item and the manager
// told it is modal.
TEST_F(NewModWizardTest, FinishStoresTheModuleRowOfEachBuildingBlock) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user).Do("the manager", [] { project_manager::design_tviews().Show(); });
  NewModule(user)
      .Do("reservation", [] { PickCombo(W().base_table, "reservation"); })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Do("name", [] { W().module_name.SetFocus(); })
      .Type("_R 1")
      .Do("finish", [] { W().com_finish.UserClick(); })
      .AnswerStartingWith(vbOK, "Illegal Module Name.")
      .Check([] { EXPECT_EQ(W().module_name.Text(), "_R1"); });
  Names(user, "R _1", "Reservation R", "Reservations, one by one").Check([] {
    EXPECT_NE(forms::ActiveForm()->name(), "newmod_wizard");
  });
  NewModule(user)
      .Do("modal stab", [] { W().opt_stab_modal.UserClick(); })
      .Check([] { EXPECT_EQ(W().chk_menu_item.Value(), forms::vbUnchecked); })
      .Do("vehicle", [] { PickCombo(W().base_table, "vehicle"); })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("id in", [] {
        Pick(W().lists.available_col, "_vehicle.vehicle_id");
        W().lists.com_right_one.UserClick();
      })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Do("type in", [] {
        Pick(W().available_selcrit, "vehicle.type_id");
        W().com_right_one_sel.UserClick();
      })
      .Check([] { EXPECT_EQ(Entries(W().included_selcrit), (Rows{"vehicle.vehicle_id", "vehicle.type_id"})); })
      .Do("next", [] { W().com_next_selcrit.UserClick(); })
      .Check([] { EXPECT_EQ(W().chk_menu_item.Value(), forms::vbUnchecked); });
  Names(user, "VEHMOD", "")
      .Check([] {
        EXPECT_NE(forms::ActiveForm()->name(), "newmod_wizard");
        EXPECT_EQ(appservices::gVsCurrModule, "VEHMOD");
        EXPECT_EQ(appservices::gVsCurrBuildBlock, "S_TAB");
        const project_manager::ModuleRow* row = project_manager::design_tviews().ModuleInfo("VEHMOD");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->bblock, "STAB");
        EXPECT_EQ(row->modal, "True");
        EXPECT_EQ(row->menu, "False");
      });
  Start(user);

  const std::string today = TodayShort();
  ASSERT_EQ(today.size(), 6u);
  struct Value {
    const char *column, *mtab, *stab;
  };
  const Value values[] = {
      {"module_name", "R_1", "VEHMOD"}, {"pc_shortname", "r_1", "vehmod"}, {"table_name", "RESERVATION", "VEHICLE"},
      {"build_block", "M_TAB", "S_TAB"}, {"screen_heading", "Reservation R", ""},
      {"description", "Reservations, one by one", ""}, {"select_column", "", ""}, {"print_form", "", ""},
      {"pc_modal", "N", "Y"}, {"pc_buff_size", "0", "50"}, {"storage_code", "Y", "N"}, {"modify_code", "Y", "Y"},
      {"delete_code", "Y", "N"}, {"q_cop_def_val", "N", "N"}, {"q_update_ok", "Y", "Y"}, {"q_storing_ok", "Y", "Y"},
      {"window_nr", "0", "0"}, {"start_row", "1", "1"}, {"start_col", "1", "1"}, {"nr_rows", "21", "21"},
      {"nr_cols", "80", "80"}, {"video_type", "0", "0"}, {"border", "N", "N"}, {"output_dir", "SRC", "SRC"},
      {"page_rows", "21", "21"}, {"page_cols", "80", "80"}, {"row_adr_type", "R", "R"}, {"new_page", "N", "N"},
      {"q_extra_page", "Y", "Y"}, {"first_panel", "KK", "KK"}, {"max_page_sel", "0", "0"},
      {"design_version", "3.1", "3.1"}, {"gen_version", "0", "0"}, {"end_row", "0", "0"}, {"end_col", "0", "0"},
      {"start_row_page", "0", "0"}, {"start_col_page", "0", "0"}, {"programmer_date", today.c_str(), today.c_str()},
      {"gen_date", today.c_str(), today.c_str()}};
  for (const Value& v : values) {
    const std::string read = "SELECT COALESCE(CAST(" + std::string(v.column) +
                             " AS TEXT), '') FROM qvd_screen_general WHERE module_name = ";
    EXPECT_EQ(Query(read + "'R_1'"), Rows{v.mtab}) << v.column;
    EXPECT_EQ(Query(read + "'VEHMOD'"), Rows{v.stab}) << v.column;
  }
  // No tab holds a column: the panels keep what the save gave them.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_screen_panels WHERE module_name = 'R_1' AND panel_name LIKE "
                  "'WOLK_PC_DBOX_E%' AND COALESCE(border_label, '') = ''"),
            Rows{"0"});
  EXPECT_EQ(Query("SELECT select_nr || ' ' || column_name || ' ' || select_type || ' ' || range_selection FROM "
                  "qvd_common_select WHERE module_name = 'VEHMOD' ORDER BY select_nr"),
            (Rows{"01 VEHICLE_ID = N", "02 TYPE_ID !< N"}));
  EXPECT_EQ(ProjectFile("ORDERSM.FRM").find("vehmod_item"), std::string::npos);
  EXPECT_NE(ProjectFile("ORDERSM.FRM").find("r_1_item"), std::string::npos);
}

// The buffer slot of a new module's row as each kind of module and project
// fills it: the values of the wizard's boxes, the base server module and the
// updating server module by their object names (a small "x" is "_", a
// capital "X" stays), and today's date in the order of WIN.INI.
TEST_F(NewModWizardTest, TheModuleBufferHoldsTheRowOfEachKind) {
  struct Case {
    const char *project, *block, *base_server, *updating;
    bool updates;
    std::map<std::string, std::string> values;  // those that differ by the case
  };
  const Case cases[] = {
      {"ClientAndServer", "MTAB", "", "", false,
       {{"build_block", "M_TAB"}, {"pc_modal", "N"}, {"storage_code", "Y"}, {"delete_code", "Y"},
        {"first_panel", "KK"}, {"select_column", ""}, {"print_form", ""}}},
      {"ServerOnly", "MTAB", "", "", false, {{"build_block", "M_TAB"}, {"first_panel", "SO"}, {"print_form", ""}}},
      {"ClientOnly", "MTAB", "CUSTxXSRVDBEntity", "", false,
       {{"build_block", "M_TAB"}, {"first_panel", "CO"}, {"print_form", "CUST_XSRV"}, {"select_column", ""}}},
      {"ClientAndServer", "STAB", "", "CUSTMASDBEntity", true,
       {{"build_block", "S_TAB"}, {"pc_modal", "N"}, {"storage_code", "N"}, {"delete_code", "N"},
        {"first_panel", "KK"}, {"select_column", "CUSTMAS"}, {"print_form", ""}}},
      {"ClientAndServer", "STAB", "", "CUSTMASDBEntity", false, {{"select_column", ""}}},
      {"ClientAndServer", "STAB", "", kNoServers, true, {{"select_column", ""}}},
      {"ClientOnly", "MODAL", "ORDxLSTDBEntity", "CUSTxMASDBEntity", true,
       {{"build_block", "S_TAB"}, {"pc_modal", "Y"}, {"first_panel", "CO"}, {"select_column", "CUST_MAS"},
        {"print_form", "ORD_LST"}}},
  };
  const std::map<std::string, std::string> common = {
      {"module_name", "NEWMOD"}, {"pc_shortname", "newmod"}, {"table_name", "CUSTOMER"},
      {"screen_heading", "Customers"}, {"description", "The customers"}, {"pc_buff_size", "50"},
      {"modify_code", "Y"}, {"q_cop_def_val", "N"}, {"q_update_ok", "Y"}, {"q_storing_ok", "Y"},
      {"window_nr", "0"}, {"start_row", "1"}, {"start_col", "1"}, {"nr_rows", "21"}, {"nr_cols", "80"},
      {"video_type", "0"}, {"border", "N"}, {"output_dir", "SRC"}, {"page_rows", "21"}, {"page_cols", "80"},
      {"row_adr_type", "R"}, {"new_page", "N"}, {"q_extra_page", "Y"}, {"max_page_sel", "0"},
      {"design_version", "3.1"}, {"gen_version", "0"}, {"end_row", "0"}, {"end_col", "0"},
      {"start_row_page", "0"}, {"start_col_page", "0"}, {"program_name", ""}, {"border_label", ""}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user).Do("buffers", [&] {
    // WIN.INI's order year, month, day.
    const std::string today = TodayShort();
    ASSERT_EQ(today.size(), 6u);
    for (const Case& c : cases) {
      const std::string where = std::string(c.project) + " " + c.block + " " + c.updating;
      design::gVsProjectType = c.project;
      NewModWizard w;
      w.module_name.SetText("NEWMOD");
      w.window_title.SetText("Customers");
      w.mod_descr.SetText("The customers");
      w.base_table.AddItem("customer");
      w.base_table.SetListIndex(0);
      w.base_server.AddItem(c.base_server);
      w.base_server.SetListIndex(0);
      w.mtab_server.AddItem(c.updating);
      w.mtab_server.SetListIndex(0);
      const std::string block = c.block;
      (block == "MTAB" ? w.opt_mtab : block == "STAB" ? w.opt_stab : w.opt_stab_modal).SetValue(true);
      w.chk_upd_stab.SetValue(c.updates ? forms::vbChecked : forms::vbUnchecked);
      const bool mtab = block == "MTAB";
      const int slot = mtab ? w.FillMtabRecord() : w.FillStabRecord();
      ASSERT_GT(slot, 0) << where;
      auto value = [&](const std::string& column) {
        return mtab ? mtab::mtbma_ms_GetBufferValue("DATA", "qvd_screen_general", column, slot)
                    : stab::stbma_ms_GetBufferValue("DATA", "qvd_screen_general", column, slot);
      };
      std::map<std::string, std::string> expected = common;
      expected["programmer_date"] = expected["gen_date"] = today;
      for (const auto& [column, v] : c.values) expected[column] = v;
      for (const auto& [column, v] : expected) EXPECT_EQ(value(column), v) << where << ": " << column;
    }
    design::gVsProjectType = "ClientAndServer";
    // An order that WIN.INI does not know gives no date.
    std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=3\r\n";
    NewModWizard w;
    w.module_name.SetText("NODATE");
    const int slot = w.FillMtabRecord();
    for (const char* column : {"programmer_date", "gen_date"})
      EXPECT_EQ(mtab::mtbma_ms_GetBufferValue("DATA", "qvd_screen_general", column, slot), "") << column;
  });
  Start(user);
}

// A tab that holds one column gets its caption also when the caption box
// is empty; a tab without columns keeps its caption. When the third form
// field row cannot be written, Finish says so and the wizard stays open on
// its final page with the module and its first two rows written; Finish
// again finds the module there, as it does when the check itself fails.
TEST_F(NewModWizardTest, AFieldRowThatCannotBeWrittenLeavesTheRowsBeforeIt) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user);
  NewModule(user)
      .Do("reservation", [] { PickCombo(W().base_table, "reservation"); })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("tab 2", [] { W().lists.tab_define_form.UserSelect(3); })
      .Do("note on tab 2", [] {
        Pick(W().lists.available_col, "_reservation.re_note");
        W().lists.com_right_one.UserClick();
      })
      .Do("next", [] { W().com_next_define_form.UserClick(); });
  Names(user, "TABCAP", "")
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "newmod_wizard"); });
  NewModule(user)
      .Do("no third row", [this] {
        Query("CREATE TRIGGER no_third BEFORE INSERT ON qvd_screen_fldpan WHEN NEW.module_name = 'HALF' AND "
              "NEW.column_name = 'RE_NOTE' BEGIN SELECT RAISE(ABORT, 'no third row'); END");
      })
      .Do("reservation", [] { PickCombo(W().base_table, "reservation"); })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("columns in", [] {
        for (const char* e : {"_reservation.re_total_amt", "_reservation.re_note", "_reservation.re_status_flag"}) {
          Pick(W().lists.available_col, e);
          W().lists.com_right_one.UserClick();
        }
      })
      .Do("next", [] { W().com_next_define_form.UserClick(); });
  Names(user, "HALF", "")
      .AnswerStartingWith(vbOK, "Insert of new Design Module field failed\r\n")
      .Check([] {
        EXPECT_EQ(forms::ActiveForm()->name(), "newmod_wizard");
        EXPECT_TRUE(W().frame_finish.Visible());
        EXPECT_EQ(design::StatusBarInfo(), "");
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
      })
      .Do("finish again", [] { W().com_finish.UserClick(); })
      .Answer(vbOK, "Module 'HALF' already exists. Please enter a unique name for your Design Module.")
      // A check that cannot be made counts as a module that exists.
      .Do("no short names", [this] {
        Query("ALTER TABLE qvd_screen_general RENAME COLUMN pc_shortname TO pc_shortname_gone");
      });
  Names(user, "OTHER", "")
      .AnswerStartingWith(vbOK, "Error while checking Design Module\r\n")
      .Answer(vbOK, "Module 'OTHER' already exists. Please enter a unique name for your Design Module.")
      .Check([this] {
        EXPECT_TRUE(W().frame_finish.Visible());
        EXPECT_TRUE(Query("SELECT module_name FROM qvd_screen_general WHERE module_name = 'OTHER'").empty());
      })
      .Do("cancel", [] { W().com_cancel_finish.UserClick(); });
  Start(user);
  // Empty as the design database stores an empty text: one blank.
  EXPECT_EQ(Query("SELECT panel_name || '|' || description || '|' || border_label || '|' FROM qvd_screen_panels "
                  "WHERE module_name = 'TABCAP' AND panel_name = 'WOLK_PC_DBOX_E2'"),
            Rows{"WOLK_PC_DBOX_E2| | |"});
  EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_screen_panels WHERE module_name = 'TABCAP' AND panel_name = "
                  "'WOLK_PC_DBOX_E1' AND COALESCE(border_label, '') <> ''"),
            Rows{"1"});
  EXPECT_EQ(Query("SELECT column_name FROM qvd_screen_fldpan WHERE module_name = 'HALF' ORDER BY input_order"),
            (Rows{"RESERVATION_ID", "RE_TOTAL_AMT"}));
  EXPECT_EQ(Query("SELECT module_name FROM qvd_screen_general WHERE module_name = 'HALF'"), Rows{"HALF"});
}

// In a client-only project the module names its base server module: the
// object CUSTxXSRVDBEntity of the server module CUST_XSRV (made in a
// server-only project, so its row's short name is "notused") gives
// "CUST_XSRV" (a small "x" is "_", a capital "X" stays); the same object
// updates a select-table module. With "Generate Design Module immediately"
// Finish leaves the project file to the generation and asks nothing more.
TEST_F(NewModWizardTest, AClientModuleNamesItsBaseServerModule) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user).Do("client only, the server module CUST_XSRV", [this] {
    design::gVsProjectType = "ClientOnly";
    CopyModule("CUSTMAS", "CUST_XSRV", true);
    Query("UPDATE qvd_screen_general SET first_panel = 'SO', pc_shortname = 'notused' WHERE module_name = "
          "'CUST_XSRV'");
  });
  NewModule(user)
      .Do("customer", [] { PickCombo(W().base_table, "customer"); })
      .Do("stab", [] { W().opt_stab.UserClick(); })
      .Check([] { EXPECT_EQ(Entries(W().mtab_server), Rows{"CUSTxXSRVDBEntity"}); })
      .Do("mtab", [] { W().opt_mtab.UserClick(); })
      .Check([] { EXPECT_EQ(Entries(W().base_server), Rows{"CUSTxXSRVDBEntity"}); })
      .Do("next", [] { W().com_next_prop.UserClick(); })
      .Do("next", [] { W().com_next_define_form.UserClick(); })
      .Do("name", [] { W().module_name.SetFocus(); })
      .Type("CUSTCLI")
      .Do("no menu item", [] { W().chk_menu_item.UserClick(); })
      .Do("generate now", [] { W().opt_gen_novb.UserClick(); })
      .Do("finish", [] { W().com_finish.UserClick(); })
      .Answer(vbOK,
              "The Design Module will now be generated.\r\nCode generation status can be obtained in 'Show "
              "Generation Status', available from the View menu.")
      // No generator here: the request tells so, and Finish goes on.
      .AnswerStartingWith(vbOK, "Error 53, No such file or directory.")
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "newmod_wizard"); });
  Start(user);
  EXPECT_EQ(Query("SELECT print_form FROM qvd_screen_general WHERE module_name = 'CUSTCLI'"), Rows{"CUST_XSRV"});
  EXPECT_EQ(ProjectFile(), kProjectFile);
}

// The project-file update of a new or added module. A module whose line is
// there already, in upper or in lower case (its class file in a server-only
// project), leaves the file, the status text and the progress panel alone;
// otherwise the lines go in with the progress step of the server
// environment, and a file that cannot be edited is told in a plain box
// while the status text keeps naming the project file.
TEST_F(NewModWizardTest, TheProjectFileIsUpdatedOnlyForAModuleItDoesNotHold) {
  struct Case {
    const char *type, *held, *environment;
    bool added_module;
    bool untouched;
    int step;
    const char* status;
  };
  const Case cases[] = {
      {"ClientAndServer", "Form=M\\custmasB.FRM\r\n", "", false, true, 0, "before"},
      {"ClientAndServer", "Form=M\\CUSTMASB.FRM\r\n", "", true, true, 0, "before"},
      {"ServerOnly", "Class=CUSTMASDBEntity; M\\custmasD.CLS\r\n", "", false, true, 0, "before"},
      {"ServerOnly", "Form=M\\CUSTMASB.FRM\r\n", "", false, false, 8, ""},
      {"ClientAndServer", "", "", false, false, 8, ""},
      {"ClientAndServer", "", "OpenYLZ/PELX/VNX Cobol/Rdb", false, false, 6, ""},
      {"ClientAndServer", "", "WindowsNT/PELXxp(NC)/C/SQLServer", true, false, 4, ""},
      {"ClientAndServer", "", "TarventUnix/PELXxp/VNX Cobol/Oracle", false, false, 4, ""},
  };
  const std::string environment = project_files::gVsTpEnvironment;
  const auto add_server = project_files::gAddServerModule;
  const auto remove_server = project_files::gRemoveServerModule;
  project_files::gAddServerModule = [](std::string& result, std::string&, const std::string&, const std::string&) {
    result = "Y";
  };
  project_files::gRemoveServerModule = [](std::string& result, std::string&, const std::string&) { result = "Y"; };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  OpenProject(user).Do("cases", [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.type) + " " + c.held + " " + c.environment);
      design::gVsProjectType = c.type;
      project_files::gVsTpEnvironment = c.environment;
      const std::string before = c.held + std::string(kProjectFile);
      std::ofstream(ProjectDir() / "ORDERSM.VBP", std::ios::binary) << before;
      project_files::gVvProgressStep = 0;
      design::SetStatusBarInfo("before");
      frame->percent_ind.SetVisible(false);
      frame->percent_ind.ForeColor = 0x123456;
      AddModuleToProjectFile("CUSTMAS", c.added_module);
      EXPECT_EQ(ProjectFile() == before, c.untouched) << ProjectFile();
      EXPECT_EQ(design::StatusBarInfo(), c.status);
      EXPECT_EQ(project_files::gVvProgressStep, c.step);
      EXPECT_FALSE(frame->percent_ind.Visible());
      if (c.untouched) EXPECT_EQ(frame->percent_ind.ForeColor, 0x123456);
      if (!c.untouched && std::string(c.type) != "ServerOnly")
        EXPECT_NE(ProjectFile().find("\\CUSTMASB.FRM\r\n"), std::string::npos) << ProjectFile();
    }
    // A project file without the line the module's lines go in front of.
    design::gVsProjectType = "ClientAndServer";
    project_files::gVsTpEnvironment.clear();
  });
  for (const bool added_module : {false, true}) {
    user.Do("no anchor", [this, added_module] {
          std::ofstream(ProjectDir() / "ORDERSM.VBP", std::ios::binary) << "Form=P\\ORDERSM.FRM\r\n";
          design::SetStatusBarInfo("before");
          AddModuleToProjectFile("CUSTMAS", added_module);
        })
        .AnswerStartingWith(vbOK, "Error while editing file ")
        .Check([this, added_module] {
          const auto boxes = forms::GetJournal().Texts(forms::JournalKind::Box);
          ASSERT_FALSE(boxes.empty());
          EXPECT_NE(boxes.back().find(" | Error while editing file " + project_files::ClientProjectFile() + " | 0 -> "),
                    std::string::npos)
              << boxes.back();
          EXPECT_EQ(design::StatusBarInfo(),
                    added_module ? "Updating Project VBP file with module 'CUSTMAS'..." : "Updating Project VBP file...");
          EXPECT_FALSE(frame->percent_ind.Visible());
        });
  }
  Start(user);
  project_files::gVsTpEnvironment = environment;
  project_files::gAddServerModule = add_server;
  project_files::gRemoveServerModule = remove_server;
}


TEST(MenuItemTest, ProcedureByVersion) {
  const std::string hyphens = "'" + std::string(67, '-');
  const std::string long_form =
      "Private Sub resmnt_item_Click ()\r\n\r\n" + hyphens + "\r\n' Activate Design Module resmnt\r\n" + hyphens +
      "\r\n\r\n    On Error GoTo resmnt_item_click_EH\r\n\r\n"
      "    Call resmntB.Activate(\"ORDERSM\", 0, \"WOLK_TOP_MENU\", CInt(Me.Left), CInt(Me.Top))\r\n\r\n"
      "    Exit Sub\r\n\r\nresmnt_item_click_EH:\r\n\r\n' Error occurred, show error message\r\n\r\n"
      "    Call WOLK_ShowErrorMessage(gVsEventText & \" ORDERSM, resmnt_item_Click\")\r\n    Exit Sub\r\nEnd Sub";
  EXPECT_EQ(project_manager::MenuItemProcedure("RESMNT", "ORDERS", "VB432"), long_form);
  EXPECT_EQ(project_manager::MenuItemProcedure("RESMNT", "ORDERS", "VB5"), long_form);
  for (const char* version : {"VB4", "VB3"})
    EXPECT_EQ(project_manager::MenuItemProcedure("RESMNT", "ORDERS", version),
              "Private Sub resmnt_item_Click ()\r\n\r\n' Activate Design Module resmnt\r\n\r\n"
              "    Call resmntc_Act(\"ORDERSM\", 0, \"WOLK_TOP_MENU\", Me)\r\nEnd Sub")
        << version;
}

// A main form file that writes its menus as "Begin Menu" lines holds no
// anchor of the edit: nothing is inserted, and the exit item's anchor is
// named as missing.
TEST(MenuItemTest, AFormFileWithOldMenuLinesIsRefused) {
  const fs::path dir = fs::path(::testing::TempDir()) / "menu_item_vb3";
  fs::create_directories(dir);
  const fs::path file = dir / "ORDERSM.FRM";
  const std::string text =
      "Begin Form ORDERSM\r\n   Begin Menu file_menu\r\n      Begin Menu WOLK_End_Application\r\n         "
      "Caption = \"E&xit\"\r\n      End\r\n   End\r\nEnd\r\nSub about_item_Click ()\r\nEnd Sub\r\n";
  ASSERT_TRUE(platform::WriteFileAtomically(file, text));
  for (const char* version : {"VB3", "VB4"}) {
    std::string missing;
    EXPECT_EQ(project_manager::AddMenuItemToMainForm(file.string(), "RESMNT", "ORDERS", version, missing), "N")
        << version;
    EXPECT_EQ(missing, "Begin VB.Menu WOLK_End_Application") << version;
    EXPECT_EQ(platform::ReadFileBytes(file).value_or(""), text) << version;
    EXPECT_FALSE(project_manager::MenuItemInMainForm(file.string(), "RESMNT")) << version;
  }
  fs::remove_all(dir);
}

TEST(ColumnEntryTest, SplitsEntriesAndNamesServerObjects) {
  const struct {
    const char* entry;
    const char* table;
    const char* column;
  } cases[] = {{"*_reservation.reservation_id", "RESERVATION", "RESERVATION_ID"},
               {"_vehicle.ve_note", "VEHICLE", "VE_NOTE"},
               {"veh_type.type_id", "VEH_TYPE", "TYPE_ID"},
               {"*tloc_x.a.b", "TLOC_X", "A.B"},
               {"nodot", "NODOT", ""}};
  for (const auto& c : cases) {
    std::string table, column;
    SplitColumnEntry(c.entry, table, column);
    EXPECT_EQ(table, c.table) << c.entry;
    EXPECT_EQ(column, c.column) << c.entry;
  }
  EXPECT_EQ(ServerComObjectName("cust_mas"), "CUSTxMASDBEntity");
  EXPECT_EQ(ServerModuleOf("CUSTxMASDBEntity"), "CUST_MAS");
  // An upper-case X of the name stays.
  EXPECT_EQ(ServerModuleOf("XBOXxMASDBEntity"), "XBOX_MAS");
}

}  // namespace
}  // namespace wizards::testing
