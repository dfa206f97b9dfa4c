// The Add Existing Design Module wizard in the running builder on the demo
// dataset KIVROD, opened from the Project menu with the project ORDERS
// open, whose project file holds none of the dataset's modules: CUSTMAS
// calls CUSTLST; ORDCLI was made in a client-only project.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/wizards/module_wizards.h"
#include "design/builder/wizards/tests/layout_check.h"
#include "design/builder/wizards/wizard_data.h"
#include "design/builder/wizards/tests/orders_project.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace wizards::testing {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using forms::vbOK;
using Rows = std::vector<std::string>;

class AddModWizardTest : public OrdersProjectTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
  }
  static AddModWizard& W() {
    auto* w = dynamic_cast<AddModWizard*>(forms::ActiveForm());
    if (!w) throw std::runtime_error("the wizard is not the active window");
    return *w;
  }
  // ORDERS open, and ORDCLI, a module made in a client-only project, whose
  // row holds the short name "notused" as every module of such a project.
  forms::ScriptedUser& Begin(forms::ScriptedUser& user) {
    StartSteps(user);
    return OpenProject(user).Do("ORDCLI", [this] {
      Query("INSERT INTO qvd_screen_general (module_name, table_name, build_block, description, pc_shortname, "
            "pc_modal, first_panel) VALUES ('ORDCLI', 'CUSTOMER', 'M_TAB', 'Client', 'notused', 'N', 'CO')");
      ASSERT_EQ(Query("SELECT first_panel FROM qvd_screen_general WHERE module_name = 'ORDCLI'"), Rows{"CO"});
    });
  }
  forms::ScriptedUser& Open(forms::ScriptedUser& user) {
    return user.Menu(frame->M("project_menu")).Menu(frame->M("prjad_m_item"));
  }
  void OffersEachKindOfProjectItsOwnModules();
  // CUSTLST alone is added, and the box tells by the main form file's full
  // name alone that its menu item could not be added.
  static forms::ScriptedUser& AddCustlstWithoutItsMenuItem(forms::ScriptedUser& user) {
    return user.Do("custmas", [] { W().des_module.UserChoose(1); })
        .Do("ok", [] { W().com_ok.UserClick(); })
        .Answer(forms::vbNo, "At least one additional module is found as connected to (or referenced from) the "
                             "chosen Design Module.\r\nOk to add the chosen and additional modules to the current "
                             "project ?")
        .Do("no connected modules", [] { W().des_module.UserChoose(0); })
        .Do("ok", [] { W().com_ok.UserClick(); })
        .AnswerStartingWith(vbOK, "Error while editing file ")
        .Check([] {
          const auto boxes = forms::GetJournal().Texts(forms::JournalKind::Box);
          ASSERT_FALSE(boxes.empty());
          EXPECT_NE(
              boxes.back().find(" | Error while editing file " + project_files::ProjectMainFormFile() + " | "),
              std::string::npos)
              << boxes.back();
        });
  }
};

// CUSTMAS is chosen: its connection leads to CUSTLST, which the user
// agrees to add too; both are in the project file, CUSTMAS alone is a menu
// item. Next time nothing is left to add and the window closes itself.
TEST_F(AddModWizardTest, AddsTheChosenAndTheConnectedModule) {
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user);
  Open(user)
      .Check([] { ExpectPlaced(W()); })
      .Check([] {
        AddModWizard& w = W();
        EXPECT_EQ(w.Caption, "Add Existing Design Module to Project");
        ASSERT_EQ(w.des_module.ListCount(), 2);
        EXPECT_EQ(w.des_module.List(0), "CUSTLST, Customer list, modal STAB, Basetable CUSTOMER");
        EXPECT_EQ(w.des_module.List(1), "CUSTMAS, Customer maintenance, MTAB, Basetable CUSTOMER");
        EXPECT_EQ(w.chk_menu_item.Value(), forms::vbChecked);
      })
      .Do("hint", [] { W().com_hint.UserClick(); })
      .Answer(vbOK, "Only Design Modules not already included in the current project are shown.\nIf the chosen module "
                    "has connections to (or references) other Design Modules, these modules will also be added to "
                    "the project.")
      .Do("custmas", [] { W().des_module.UserChoose(1); })
      .Do("ok", [] { W().com_ok.UserClick(); })
      .Answer(forms::vbNo, "At least one additional module is found as connected to (or referenced from) the chosen "
                           "Design Module.\r\nOk to add the chosen and additional modules to the current project ?")
      .Check([] {
        EXPECT_EQ(W().AdditionalModules().size(), 1u);
        EXPECT_EQ(W().AdditionalModules()[0][0], "CUSTLST");
        EXPECT_EQ(W().AdditionalModules()[0][5], "Y");
      })
      .Check([this] { EXPECT_EQ(ProjectFile("ORDERSM.VBP"), kProjectFile); })
      .Do("ok", [] { W().com_ok.UserClick(); })
      .Answer(forms::vbYes, "At least one additional module is found as connected to (or referenced from) the chosen "
                            "Design Module.\r\nOk to add the chosen and additional modules to the current project ?")
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "addmod_wizard"); });
  Open(user)
      .Answer(vbOK, "No module is found in the Design Database that not already is included in your project.")
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "addmod_wizard"); });
  Start(user);
  const std::string vbp = ProjectFile("ORDERSM.VBP");
  EXPECT_NE(vbp.find("\\CUSTMASB.FRM\r\n"), std::string::npos) << vbp;
  EXPECT_NE(vbp.find("\\CUSTLSTB.FRM\r\n"), std::string::npos) << vbp;
  const std::string mdi = ProjectFile("ORDERSM.FRM");
  EXPECT_NE(mdi.find("Begin VB.Menu custmas_item"), std::string::npos) << mdi;
  EXPECT_EQ(mdi.find("custlst_item"), std::string::npos) << mdi;
}

// A module the explorer holds among the project's modules is not offered,
// also when the project file does not name it yet (a new module handed to
// the generator at once), nor is it added beside the module that calls it.
TEST_F(AddModWizardTest, AModuleTheExplorerHoldsIsNotOffered) {
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user)
      .Do("CUSTLST made and generated at once", [] {
        project_manager::design_tviews().IncludeNewModule("CUSTLST", "STAB", "Y", "N", "CUSTOMER", "Y",
                                                          "Customer list", "NEW");
      })
      .Check([this] { EXPECT_EQ(ProjectFile("ORDERSM.VBP"), kProjectFile); });
  Open(user)
      .Check([] {
        AddModWizard& w = W();
        ASSERT_EQ(w.des_module.ListCount(), 1);
        EXPECT_EQ(w.des_module.List(0), "CUSTMAS, Customer maintenance, MTAB, Basetable CUSTOMER");
      })
      .Do("ok", [] { W().com_ok.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "addmod_wizard"); });
  Start(user);
  const std::string vbp = ProjectFile("ORDERSM.VBP");
  EXPECT_NE(vbp.find("\\CUSTMASB.FRM\r\n"), std::string::npos) << vbp;
  EXPECT_EQ(vbp.find("CUSTLSTB.FRM"), std::string::npos) << vbp;
}

// Cancel changes nothing; nor does OK with the module's name typed away,
// which leaves no search announced in the status bar.
TEST_F(AddModWizardTest, CancelChangesNothing) {
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user);
  Open(user)
      .Do("no module", [] { W().des_module.SetText(""); })
      .Do("ok", [] { W().com_ok.UserClick(); })
      .Check([] {
        EXPECT_EQ(forms::ActiveForm()->name(), "addmod_wizard");
        EXPECT_EQ(design::StatusBarInfo(), "");
      })
      .Do("cancel", [] { W().com_cancel.UserClick(); });
  Start(user);
  EXPECT_EQ(ProjectFile("ORDERSM.VBP"), kProjectFile);
  EXPECT_EQ(ProjectFile("ORDERSM.FRM"), kMainForm);
}

// A main form file without the exit item: the menu item cannot be added,
// which the box tells by the file's full name alone; the module is added to
// the project all the same and the main form file stays as it was.
TEST_F(AddModWizardTest, AMenuItemThatCannotBeAddedIsToldByTheFileAlone) {
  forms::ScriptedUser user{forms::kManualClock};
  const std::string bare = "Begin VB.MDIForm ORDERSM\r\nEnd\r\n";
  Begin(user).Do("no exit item", [this, bare] { std::ofstream(ProjectDir() / "ORDERSM.FRM", std::ios::binary) << bare; });
  AddCustlstWithoutItsMenuItem(Open(user)).Check([] { EXPECT_NE(forms::ActiveForm()->name(), "addmod_wizard"); });
  Start(user);
  EXPECT_NE(ProjectFile("ORDERSM.VBP").find("\\CUSTLSTB.FRM\r\n"), std::string::npos);
  EXPECT_EQ(ProjectFile("ORDERSM.FRM"), bare);
}

// A main form file with the exit item but without the About procedure: the
// menu block goes in front of the exit item and stays, no Click procedure
// is written, and the box tells the file's full name.
TEST_F(AddModWizardTest, AMenuItemWithoutTheAboutProcedureKeepsItsBlock) {
  forms::ScriptedUser user{forms::kManualClock};
  const std::string exit_item = "      Begin VB.Menu WOLK_End_Application\r\n         Caption = \"E&xit\"\r\n      End\r\n";
  const std::string block = "      Begin VB.Menu custlst_item\r\n         Caption = \"custlst\"\r\n      End\r\n";
  Begin(user).Do("no About procedure", [this, exit_item] {
    std::ofstream(ProjectDir() / "ORDERSM.FRM", std::ios::binary)
        << "Begin VB.MDIForm ORDERSM\r\n" << exit_item << "End\r\n";
  });
  AddCustlstWithoutItsMenuItem(Open(user));
  Start(user);
  EXPECT_EQ(ProjectFile("ORDERSM.FRM"), "Begin VB.MDIForm ORDERSM\r\n" + block + exit_item + "End\r\n");
}

// F1 opens the help on the window's keyword. A list that cannot be read is
// told with the database's error text; nothing is then listed, which is
// told too, and the window closes by itself.
TEST_F(AddModWizardTest, AListThatCannotBeReadIsToldAndTheWindowCloses) {
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user);
  Open(user);
  mainwindow::testing::HelpKeySteps(user, "addmod_wizard");
  user.Do("cancel", [] { W().com_cancel.UserClick(); })
      .Do("no such column", [this] { Query("ALTER TABLE qvd_screen_general RENAME COLUMN pc_modal TO pc_modal_gone"); });
  Open(user)
      .AnswerStartingWith(vbOK, "Error while retrieving list of modules\r\n")
      .Answer(vbOK, "No module is found in the Design Database that not already is included in your project.")
      .Check([] {
        EXPECT_NE(forms::ActiveForm()->name(), "addmod_wizard");
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
        // The failure's box: exclamation, with the driver's text.
        const auto boxes = forms::GetJournal().Texts(forms::JournalKind::Box);
        ASSERT_GE(boxes.size(), 2u);
        const std::string& failure = boxes[boxes.size() - 2];
        EXPECT_NE(failure.find("Error while retrieving list of modules\r\n"), std::string::npos) << failure;
        EXPECT_NE(failure.find("pc_modal"), std::string::npos) << failure;
        EXPECT_NE(failure.find(" | 48 -> "), std::string::npos) << failure;
      });
  Start(user);
  EXPECT_EQ(ProjectFile("ORDERSM.VBP"), kProjectFile);
}

// What each kind of project offers and hints. Besides ORDCLI the client-only
// project made ORDCLS, a selection module with a blank description. A web
// client takes maintenance modules only and no menu item; a server-only
// project finds nothing of its own kind and the window closes by itself.
void AddModWizardTest::OffersEachKindOfProjectItsOwnModules() {
  struct Case {
    const char *kind, *client;
    std::vector<std::string> offered;
    const char* hint;  // empty: nothing offered
    bool menu_item;
  };
  const std::string connected =
      "\nIf the chosen module has connections to (or references) other Design Modules, these modules will also be "
      "added to the project.";
  const std::string both = "Only Design Modules not already included in the current project are shown." + connected;
  const std::string client =
      "Only Client Design Modules not already included in the current project are shown." + connected;
  const Case cases[] = {
      {"ClientAndServer", "VB",
       {"CUSTLST, Customer list, modal STAB, Basetable CUSTOMER", "CUSTMAS, Customer maintenance, MTAB, Basetable "
                                                                  "CUSTOMER"},
       both.c_str(), true},
      {"ClientOnly", "VB", {"ORDCLI, Client, MTAB, Basetable CUSTOMER", "ORDCLS, STAB, Basetable ORDERS"},
       client.c_str(), true},
      {"ClientOnly", "VBS20", {"ORDCLI, Client, MTAB, Basetable CUSTOMER"},
       "Only  MTAB Client Design Modules not already included in the current project are shown.", false},
      {"ServerOnly", "VB", {}, "", false},
  };
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user).Do("ORDCLS", [this] {
    Query("INSERT INTO qvd_screen_general (module_name, table_name, build_block, description, pc_shortname, "
          "pc_modal, first_panel) VALUES ('ORDCLS', 'ORDERS', 'S_TAB', '  ', 'notused', 'N', 'CO')");
  });
  for (const Case& c : cases) {
    const std::string where = std::string(c.kind) + "/" + c.client;
    user.Do(where, [c] {
      design::gVsProjectType = c.kind;
      project_files::gVsClientKind = c.client;
    });
    Open(user);
    if (c.offered.empty()) {
      user.Answer(vbOK, "No Server module is found in the Design Database that not already is included in your project.")
          .Check([where] { EXPECT_NE(forms::ActiveForm()->name(), "addmod_wizard") << where; });
      continue;
    }
    user.Check([c, where] {
          AddModWizard& w = W();
          std::vector<std::string> listed;
          for (int i = 0; i < w.des_module.ListCount(); ++i) listed.push_back(w.des_module.List(i));
          EXPECT_EQ(listed, c.offered) << where;
          EXPECT_EQ(w.des_module.Text(), c.offered.front()) << where;
          EXPECT_EQ(w.chk_menu_item.Visible(), c.menu_item) << where;
          EXPECT_EQ(w.chk_menu_item.Value(), c.menu_item ? forms::vbChecked : forms::vbUnchecked) << where;
        })
        .Do("hint", [] { W().com_hint.UserClick(); })
        .Answer(vbOK, c.hint)
        .Do("cancel", [] { W().com_cancel.UserClick(); });
  }
  // In the client-only project ORDCLS is added by its name.
  user.Do("ClientOnly/VB", [] { design::gVsProjectType = "ClientOnly"; });
  Open(user)
      .Do("ordcls", [] { W().des_module.UserChoose(1); })
      .Do("no menu item", [] { W().chk_menu_item.UserClick(); })
      .Do("ok", [] { W().com_ok.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "addmod_wizard"); })
      .Do("back", [] {
        design::gVsProjectType = "ClientAndServer";
        project_files::gVsClientKind = "VB";
      });
  Start(user);
  const std::string vbp = ProjectFile("ORDERSM.VBP");
  EXPECT_NE(vbp.find("\\ORDCLSB.FRM\r\n"), std::string::npos) << vbp;
  EXPECT_EQ(vbp.find("NOTUSED"), std::string::npos) << vbp;
}

TEST_F(AddModWizardTest, EachKindOfProjectOffersItsOwnModules) { OffersEachKindOfProjectItsOwnModules(); }

// The list's statement takes the building blocks and kinds of project it
// compares as parameters, which a driver that binds values binds. (The
// embedded database's driver, and PostgreSQL's, take them as literals.)
TEST_F(AddModWizardTest, TheListsComparedValuesAreParameters) {
  struct Case {
    const char *kind, *client, *statement;
  };
  const Case cases[] = {
      {"ClientAndServer", "VB", "build_block IN (?, ?) AND (first_panel IS NULL OR first_panel NOT IN (?, ?))"},
      {"ClientAndServer", "VBS20", "build_block = ? AND (first_panel IS NULL OR first_panel NOT IN (?, ?))"},
      {"ClientOnly", "VB", "build_block IN (?, ?) AND first_panel = ?"},
      {"Other", "VB", "build_block IN (?, ?)"},
  };
  const bool bind = design::gVbBindParams;
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user);
  for (const Case& c : cases) {
    const std::string where = std::string(c.kind) + "/" + c.client;
    user.Do(where, [c] {
      design::gVsProjectType = c.kind;
      project_files::gVsClientKind = c.client;
      design::gVbBindParams = true;
    });
    Open(user)
        .Check([c, where, bind] {
          // A client-only project's statements name a module by module_name.
          const std::string name = std::string(c.kind) == "ClientOnly" ? "module_name" : "pc_shortname";
          const std::string sql = "SELECT " + name + ", build_block, description, pc_modal, table_name FROM "
                                  "qvd_screen_general WHERE " + c.statement + " ORDER BY " + name + " ASC";
          EXPECT_TRUE(design::pODBC_stmtIsPrepared(WizardStmt("ADDMOD_LIST"), sql)) << where;
          EXPECT_GT(W().des_module.ListCount(), 0) << where;
          design::gVbBindParams = bind;
        })
        .Do("cancel", [] { W().com_cancel.UserClick(); });
  }
  user.Do("back", [bind] {
    design::gVbBindParams = bind;
    design::gVsProjectType = "ClientAndServer";
    project_files::gVsClientKind = "VB";
  });
  Start(user);
}
TEST_F(AddModWizardTest, EachKindOfProjectOffersItsOwnModulesOnAServerDatabase) {
  UsePostgres();
  if (HasFatalFailure() || IsSkipped()) return;
  OffersEachKindOfProjectItsOwnModules();
}

// The search for connected modules, round after round: SRCA calls SRCB and
// SRCC, both call SRCD (offered once), SRCC calls SRCA back (never
// offered), SRCD calls CUSTMAS (in the project: never offered) and updates
// through SRCE, which only outside client-only projects leads on. The
// modules found come in the order found; with Yes each is added without a
// menu item, the chosen one with its own.
TEST_F(AddModWizardTest, TheSearchFollowsEveryRoundAndOffersEachModuleOnce) {
  using Entry = AddModWizard::ModuleEntry;
  const std::vector<Entry> found = {{"SRCB", "STAB", "Y", "N", "CUSTOMER", "Y", "Called first"},
                                    {"SRCC", "MTAB", "Y", "N", "CUSTOMER", "N", "Called second"},
                                    {"SRCD", "STAB", "Y", "N", "ORDERS", "N", "Called by both"}};
  std::vector<Entry> with_server = found;
  with_server.push_back({"SRCE", "MTAB", "Y", "N", "ORDERS", "N", "Updating server"});
  auto choose_srca = [] {
    for (int i = 0; i < W().des_module.ListCount(); ++i)
      if (W().des_module.List(i).rfind("SRCA, ", 0) == 0) return W().des_module.UserChoose(i);
    FAIL() << "SRCA is not offered";
  };
  const std::string question = "\r\nOk to add the chosen and additional modules to the current project ?";
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user).Do("modules and connections", [this] {
    struct Module {
      const char *name, *table, *block, *descr, *modal, *updating;
    };
    for (const Module& m : {Module{"SRCA", "CUSTOMER", "M_TAB", "Chosen", "N", " "},
                            Module{"SRCB", "CUSTOMER", "S_TAB", "Called first", "Y", " "},
                            Module{"SRCC", "CUSTOMER", "M_TAB", "Called second", "Y", " "},
                            Module{"SRCD", "ORDERS", "S_TAB", "Called by both", "N", "SRCE"},
                            Module{"SRCE", "ORDERS", "M_TAB", "Updating server", "N", " "}})
      Query(std::string("INSERT INTO qvd_screen_general (module_name, table_name, build_block, description, "
                        "pc_shortname, pc_modal, select_column) VALUES ('") +
            m.name + "', '" + m.table + "', '" + m.block + "', '" + m.descr + "', '" + platform::ToLowerAscii(m.name) +
            "', '" + m.modal + "', '" + m.updating + "')");
    for (const auto& [from, to] : std::initializer_list<std::pair<const char*, const char*>>{
             {"SRCA", "SRCC"}, {"SRCA", "SRCB"}, {"SRCB", "SRCD"}, {"SRCC", "SRCD"}, {"SRCC", "SRCA"},
             {"SRCD", "CUSTMAS"}})
      Query(std::string("INSERT INTO qvd_screen_extsub (module_name, module_to_call, after_update, comment_text, "
                        "act_type, latest_update) VALUES ('") +
            from + "', '" + to + "', '0', ' ', ' ', NULL)");
    // The manager open on the project, CUSTMAS made in it a moment ago.
    project_manager::design_tviews().Show();
    project_manager::design_tviews().IncludeNewModule("CUSTMAS", "MTAB", "Y", "N", "CUSTOMER", "N",
                                                      "Customer maintenance", "NEW");
  });
  // In each kind of project: SRCA chosen, the question answered No, the
  // modules found, the kind of project of the next round set.
  struct Round {
    const char *found, *next_kind, *next_panel;
    const std::vector<Entry>* modules;
  };
  for (const Round& r : {Round{" (or referenced from)", "ClientOnly", "'CO'", &with_server},
                         Round{"", "ClientAndServer", "NULL", &found}}) {
    Open(user)
        .Do("srca", choose_srca)
        .Do("ok", [] { W().com_ok.UserClick(); })
        .Answer(forms::vbNo, std::string("At least one additional module is found as connected to") + r.found +
                                 " the chosen Design Module." + question)
        .Check([r] { EXPECT_EQ(W().AdditionalModules(), *r.modules); })
        .Do("cancel", [] { W().com_cancel.UserClick(); })
        .Do(r.next_kind, [this, r] {
          design::gVsProjectType = r.next_kind;
          Query(std::string("UPDATE qvd_screen_general SET first_panel = ") + r.next_panel +
                " WHERE module_name LIKE 'SRC%'");
        });
  }
  Open(user)
      .Do("srca", choose_srca)
      .Do("ok", [] { W().com_ok.UserClick(); })
      .Answer(forms::vbYes, "At least one additional module is found as connected to (or referenced from) the "
                            "chosen Design Module." + question)
      .Check([] {
        EXPECT_NE(forms::ActiveForm()->name(), "addmod_wizard");
        // The manager holds each module, only the chosen one as a menu item.
        const auto& explorer = project_manager::design_tviews();
        for (const auto& [m, menu] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"SRCA", "True"}, {"SRCB", "False"}, {"SRCC", "False"}, {"SRCD", "False"}, {"SRCE", "False"}}) {
          const project_manager::ModuleRow* row = explorer.ModuleInfo(m);
          ASSERT_NE(row, nullptr) << m;
          EXPECT_EQ(row->menu, menu) << m;
        }
        EXPECT_EQ(explorer.ModuleInfo("SRCB")->modal, "True");
      });
  Start(user);
  const std::string vbp = ProjectFile("ORDERSM.VBP");
  for (const char* m : {"SRCA", "SRCB", "SRCC", "SRCD", "SRCE"})
    EXPECT_NE(vbp.find(std::string("\\") + m + "B.FRM\r\n"), std::string::npos) << m << "\n" << vbp;
  EXPECT_EQ(vbp.find("CUSTMASB.FRM"), std::string::npos) << vbp;
  const std::string mdi = ProjectFile("ORDERSM.FRM");
  EXPECT_NE(mdi.find("Begin VB.Menu srca_item"), std::string::npos) << mdi;
  for (const char* m : {"srcb", "srcc", "srcd", "srce"}) EXPECT_EQ(mdi.find(std::string(m) + "_item"), std::string::npos) << m;
}

}  // namespace
}  // namespace wizards::testing
