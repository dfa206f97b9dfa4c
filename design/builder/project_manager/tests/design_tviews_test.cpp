// The Project and Design Manager on the running builder with the demo
// dataset KIVROD: projects made by the New Project window, the demo's design
// modules CUSTMAS and CUSTLST put into their project file and application
// menu, and every tree checked node by node against the design database and
// the project's files.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <cstdio>
#include <memory>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "design/builder/appservices/app_state.h"
#include "design/builder/mainwindow/popup_menus.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/connections/data_forms.h"
#include "design/builder/connections/define_form.h"
#include "design/builder/wizards/def_form.h"
#include "design/builder/wizards/select_crit.h"
#include "design/builder/guide/aid_windows.h"
#include "design/builder/module_parts/command_button.h"
#include "design/builder/module_parts/message.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/project_manager/com_object_windows.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/project_manager/project_edits.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/generation_status.h"
#include "platform/base/nocase.h"
#include "platform/base/winpath.h"
#include "platform/registry/registry.h"
#include "design/builder/project_files/tests/wait_for_generator.h"
#include "platform/shell/launcher.h"
#include "platform/shell/windows.h"
#include "platform/testing/testing.h"
#include "design/builder/wizards/module_wizards.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"

namespace project_manager::testing {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using mainwindow::testing::ClickOn;
using Rows = std::vector<std::string>;

// The last message box shown carries the application's title.
void LastBoxTitledWithTheApplication() {
  ASSERT_FALSE(forms::GetJournal().boxes().empty());
  EXPECT_FALSE(design::gVsAppTitle.empty());
  EXPECT_EQ(forms::GetJournal().boxes().back().title, design::gVsAppTitle) << forms::GetJournal().boxes().back().prompt;
}

DesignTviews& Win() { return design_tviews(); }

bool Loaded(const std::string& name) {
  for (forms::Form* f : forms::Forms())
    if (f->name() == name) return true;
  return false;
}

// Every node of a tree as "key | parent key | text | image | tag", sorted by
// key, so that two trees compare node by node.
Rows Nodes(const forms::TreeView& tree) {
  Rows out;
  for (int i = 1; i <= tree.Count(); ++i) {
    const forms::Node& n = tree.Item(i);
    out.push_back(n.Key() + " | " + (n.Parent() ? n.Parent()->Key() : "") + " | " + n.Text + " | " + n.Image + " | " +
                  n.Tag);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The texts of a node's children in display order.
Rows Children(const forms::TreeView& tree, const std::string& key) {
  Rows out;
  for (const forms::Node* c : tree.Item(key).Children()) out.push_back(c->Text);
  return out;
}

// A right-button press on a node where the tree shows it.
std::function<void()> RightClickNode(forms::TreeView& tree, std::string key) {
  return [&tree, key] {
    forms::Node& node = tree.Item(key);
    const auto shown = tree.VisibleNodes();
    const auto at = std::find(shown.begin(), shown.end(), &node);
    if (at == shown.end()) throw forms::ScriptFailure("node " + key + " is not shown");
    int depth = 0;
    for (forms::Node* p = node.Parent(); p; p = p->Parent()) ++depth;
    const forms::Twips y = static_cast<forms::Twips>(at - shown.begin()) * tree.RowHeight + tree.RowHeight / 2;
    const forms::Twips x = depth * tree.Indentation + 10;
    tree.UserPress(forms::vbRightButton, 0, x, y);
    tree.UserRelease(forms::vbRightButton, 0, x, y);
  };
}

// The caption of a popup item, "(hidden)" or "(disabled)" noted.
std::string ItemState(const std::string& name) {
  forms::MenuItem& m = mainwindow::popup_menu_form().M(name);
  return m.Caption + (m.Visible() ? "" : " (hidden)") + (m.Enabled() ? "" : " (disabled)");
}

Rows Sorted(Rows rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

class DesignTviewsTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void TearDown() override {
    module_parts::cmdma_ms().Reset();
    module_parts::msgms_ms().Reset();
    connections::dtrma_bs().Reset();
    connections::dtdma_bs().Reset();
    KivrodBuilderTest::TearDown();
  }
  // The project DEMO with CUSTMAS and CUSTLST, CUSTMAS an item of its
  // application menu, refreshed.
  forms::ScriptedUser& DemoProject(forms::ScriptedUser& user) {
    StartSteps(user);
    return NewProject(user, "DEMO", "Demo client", "opt_vb432", "opt_clientserver")
        .Do("modules and menu", [&] {
          AppendLines(Proj("DEMOM.VBP"), {"Form=..\\SRC\\CUSTMASB.FRM", "Form=..\\SRC\\CUSTLSTB.FRM"});
          DropTemplateAppMenu(Proj("DEMOM.FRM"));
          InsertBefore(Proj("DEMOM.FRM"), "   Begin VB.Menu window_menu",
                       {"   Begin VB.Menu DEMO_app ", "      Caption         =   \"&Customers\"",
                        "      Begin VB.Menu custmas_item ", "         Caption         =   \"Customer\"", "      End",
                        "      Begin VB.Menu WOLK_End_Application ", "         Caption         =   \"E&xit\"",
                        "      End", "   End"});
        })
        .Do("Refresh", ClickOn("design_tviews", "com_refresh"));
  }
  fs::path Proj(const std::string& file) const { return root / "KIVROD" / "PROJ" / file; }

  // The client project of the web layout tests, refreshed in the explorer.
  forms::ScriptedUser& LayoutProject(forms::ScriptedUser& user);
  // File > New Project with the fields filled, Save.
  forms::ScriptedUser& NewProject(forms::ScriptedUser& user, const std::string& name, const std::string& descr,
                                  const char* version, const char* type) {
    return user.Menu(frame->M("prjnw_m_item"))
        .Do("name", ClickOn("new_project", "project_name"))
        .Type(name)
        .Do("description", ClickOn("new_project", "proj_description"))
        .Type(descr)
        .Do("title", ClickOn("new_project", "proj_title"))
        .Type(descr)
        .Do("version", ClickOn("new_project", version))
        .Do("type", ClickOn("new_project", type))
        .Do("Save", ClickOn("new_project", "com_ok"));
  }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  // Puts `lines` (CR LF) before the first line of the file that starts with
  // `before`.
  static void InsertBefore(const fs::path& p, const std::string& before, const Rows& lines) {
    Rows all = platform::SplitLines(Read(p));
    auto at = std::find_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(before, 0) == 0; });
    ASSERT_NE(at, all.end()) << before;
    all.insert(at, lines.begin(), lines.end());
    std::string text;
    for (const std::string& l : all) text += l + "\r\n";
    Write(p, text);
  }
  // Takes the template's own End Application item and About procedure out
  // of a main form file whose test lays out an application menu of its own.
  static void DropTemplateAppMenu(const fs::path& p) {
    Rows all = platform::SplitLines(Read(p));
    auto drop = [&](const std::string& first, std::size_t count) {
      auto at = std::find(all.begin(), all.end(), first);
      ASSERT_NE(at, all.end()) << first;
      all.erase(at, at + static_cast<std::ptrdiff_t>(count));
    };
    drop("      Begin VB.Menu WOLK_End_Application ", 3);
    drop("Private Sub about_item_Click()", 3);
    std::string text;
    for (const std::string& l : all) text += l + "\r\n";
    Write(p, text);
  }
  static void AppendLines(const fs::path& p, const Rows& lines) {
    std::string text = Read(p);
    for (const std::string& l : lines) text += l + "\r\n";
    Write(p, text);
  }

  // A design module's column as the design database holds it.
  std::string Db(const std::string& column, const std::string& module) {
    const Rows r = Query("SELECT " + column + " FROM qvd_screen_general WHERE module_name = '" + module + "'");
    return r.empty() ? std::string() : r.front();
  }
};

// The client-and-server project DEMO gets the module CUSTMAS and a module
// the design database does not know; its main form file gets an item that
// opens CUSTMAS. The module CUSTLST that CUSTMAS calls is outside the
// project, so CUSTMAS is inconsistent; once CUSTLST is added to the project
// file, Refresh shows it, reached from the menu through the connection.
TEST_F(DesignTviewsTest, RefreshReadsTheProjectFileTheMainFormAndTheDesignDatabase) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewProject(user, "DEMO", "Demo client", "opt_vb432", "opt_clientserver")
      .Do("modules and menu of the project", [&] {
        AppendLines(Proj("DEMOM.VBP"), {"Form=..\\SRC\\CUSTMASB.FRM", "Form=..\\SRC\\GHOSTB.FRM"});
        DropTemplateAppMenu(Proj("DEMOM.FRM"));
        InsertBefore(Proj("DEMOM.FRM"), "   Begin VB.Menu window_menu",
                     {"   Begin VB.Menu DEMO_app ", "      Caption         =   \"&Customers\"",
                      "      Begin VB.Menu custmas_item ", "         Caption         =   \"Customer &Maintenance\"",
                      "      End", "      Begin VB.Menu sep1_item ", "         Caption         =   \"-\"",
                      "      End", "      Begin VB.Menu WOLK_End_Application ",
                      "         Caption         =   \"E&xit\"", "      End", "   End"});
        // Two items of the Window menu's control array.
        InsertBefore(Proj("DEMOM.FRM"), "      WindowList",
                     {"      Begin VB.Menu window_arrange ", "         Caption         =   \"&Cascade\"", "      End",
                      "      Begin VB.Menu WINDOW_ARRANGE ", "         Caption         =   \"&Tile\"", "      End"});
      })
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"))
      .Check([&] {
        auto& w = Win();
        const std::string descr = Db("description", "CUSTMAS");
        ASSERT_FALSE(descr.empty());
        EXPECT_EQ(w.frame_proj_title.Caption, "Project Explorer (ClientAndServer DEMO)");
        // CUSTMAS calls CUSTLST in the design database; CUSTLST is not in
        // the project.
        ASSERT_EQ(Query("SELECT module_to_call FROM qvd_screen_extsub WHERE module_name = 'CUSTMAS'"),
                  Rows{"CUSTLST"});
        ASSERT_EQ(w.ConnArray().size(), 1u);
        EXPECT_EQ(w.ConnArray()[0][0], "CUSTMAS");
        EXPECT_EQ(w.ConnArray()[0][1], "CUSTLST");
        ASSERT_EQ(w.ModuleArray().size(), 2u);
        const ModuleRow& m = w.ModuleArray()[0];
        EXPECT_EQ(m.module, "CUSTMAS");
        EXPECT_EQ(m.bblock, "MTAB");
        EXPECT_EQ(Db("build_block", "CUSTMAS"), "M_TAB");
        EXPECT_EQ(m.status, "MOD_INCONSISTENT");
        EXPECT_EQ(m.menu, "True");
        EXPECT_EQ(m.descr, descr);
        EXPECT_EQ(m.lmname, "CUSTMAS");
        EXPECT_EQ(m.mcaption, "Customer &Maintenance");
        EXPECT_EQ(m.modal, "False");
        EXPECT_EQ(m.table, Db("table_name", "CUSTMAS"));
        EXPECT_EQ(m.menu_key, "VBMENU_DEMO_app");
        const ModuleRow& g = w.ModuleArray()[1];
        EXPECT_EQ(g.module, "GHOST");
        EXPECT_EQ(g.bblock, "XTAB");
        EXPECT_EQ(g.status, "MOD_UNIDENTIFIED");
        EXPECT_EQ(g.descr, "Unidentified module");
        EXPECT_EQ(w.VbMenuKey(), "VBMENU_DEMO_app");

        EXPECT_EQ(Nodes(w.tree_design),
                  Sorted({"Design Modules |  | Project DEMO | PROJECT | ",
                          "DM Modules#ProjectOptions | Design Modules | Project Options | PROJOPTIONS | ",
                          "DM Modules#OpenVB | Design Modules | Open Visual Basic | OPEN_VB | ",
                          "DM Modules#New | Design Modules | New Design Module | NEW_MODULE | ",
                          "DM Modules#Add | Design Modules | Add existing Design Module | ADD_MODULE | ",
                          "MTAB# | Design Modules | MTAB, maintenance Modules | DESIGN | ",
                          "STAB# | Design Modules | STAB, selection Modules | DESIGN | ",
                          "XTAB# | Design Modules | Unidentified Modules | DESIGN | ",
                          "MTAB#CUSTMAS | MTAB# | CUSTMAS | MOD_INCONSISTENT | ",
                          "XTAB#GHOST | XTAB# | GHOST | MOD_UNIDENTIFIED | "}));
        EXPECT_EQ(Nodes(w.tree_project),
                  Sorted({"VBMENUS |  | Application Menu Structure | PROJECT | VBMENUS",
                          "VBMENU_file_menu | VBMENUS | &File | MENU_VB | #",
                          "VBMENU_signin_item | VBMENU_file_menu | &Sign In... |  | #",
                          "VBMENU_exit_item | VBMENU_file_menu | E&xit |  | #",
                          "VBMENU_DEMO_menu | VBMENUS | &DEMO |  | #",
                          "VBMENU_DEMO_app | VBMENUS | &Customers | MENU_APPL | #",
                          "#CUSTMAS# | VBMENU_DEMO_app | CUSTMAS, " + descr + " | MENU | CUSTMAS",
                          // A called module outside the project: no
                          // description, not modal.
                          "#CUSTMAS#CUSTLST# | #CUSTMAS# | CUSTLST,  | CONN | CUSTLST",
                          "VBMENU_sep1_item | VBMENU_DEMO_app | --------------- |  | #",
                          "VBMENU_window_menu | VBMENUS | &Window | MENU_VB | #",
                          "VBMENU_window_arrange0 | VBMENU_window_menu | &Cascade |  | #",
                          "VBMENU_WINDOW_ARRANGE1 | VBMENU_window_menu | &Tile |  | #",
                          "VBMENU_help_menu | VBMENUS | &Help | MENU_VB | #",
                          "VBMENU_about_item | VBMENU_help_menu | &About... |  | #"}));
      })
      // CUSTLST joins the project, as another builder window would add it.
      .Do("CUSTLST added", [&] { AppendLines(Proj("DEMOM.VBP"), {"Form=..\\SRC\\CUSTLSTB.FRM"}); })
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"))
      .Check([&] {
        auto& w = Win();
        const std::string list_descr = Db("description", "CUSTLST");
        ASSERT_EQ(Db("pc_modal", "CUSTLST"), "Y");
        ASSERT_EQ(w.ModuleArray().size(), 3u);
        EXPECT_EQ(w.ModuleArray()[0].status, "MODULE");
        const ModuleRow& l = w.ModuleArray()[2];
        EXPECT_EQ(l.module, "CUSTLST");
        EXPECT_EQ(l.bblock, "STAB");
        EXPECT_EQ(l.status, "MODULE");  // reached from the menu through CUSTMAS
        EXPECT_EQ(l.menu, "False");
        EXPECT_EQ(l.modal, "True");
        EXPECT_EQ(l.descr, list_descr);
        const forms::Node& design_node = w.tree_design.Item("STAB#CUSTLST");
        EXPECT_EQ(design_node.Image, "MODULE");
        EXPECT_EQ(w.tree_design.Item("MTAB#CUSTMAS").Image, "MODULE");
        const forms::Node& conn = w.tree_project.Item("#CUSTMAS#CUSTLST#");
        EXPECT_EQ(conn.Text, "CUSTLST, " + list_descr);
        EXPECT_EQ(conn.Image, "CONN_MODAL");
        EXPECT_EQ(conn.Parent()->Key(), "#CUSTMAS#");
        // Menus and items stand in the order of the main form file.
        EXPECT_EQ(Children(w.tree_project, "VBMENU_DEMO_app"),
                  (Rows{"CUSTMAS, " + Db("description", "CUSTMAS"), "---------------"}));
        EXPECT_EQ(Children(w.tree_project, "VBMENUS"), (Rows{"&File", "&DEMO", "&Customers", "&Window", "&Help"}));
      });
  Start(user);
}

// The available projects by type with the open project marked, a project
// opened by a double click and every tree rebuilt for it; the root and the
// open project refuse.
// A user whose windows draw: records the explorer's status line each time a
// form asks to be drawn at once.
class DrawingUser : public forms::ScriptedUser {
 public:
  DrawingUser() : ScriptedUser(forms::kManualClock) {}
  void DrawFormNow(const forms::Form& form) override { drawn.push_back(form.name() + ": " + Win().nav_status.SimpleText); }
  std::vector<std::string> drawn;
};

// Refresh draws the explorer with its status line before it reads the
// project and the design database (the reading lets no event run).
TEST_F(DesignTviewsTest, TheRefreshShowsItsStatusLineBeforeItReads) {
  DrawingUser user;
  DemoProject(user)
      .Do("mark", [&] { user.drawn.clear(); })
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"))
      .Check([&] {
        EXPECT_EQ(user.drawn, Rows{"design_tviews: Refreshing the Project and Design Manager..."});
        EXPECT_EQ(Win().nav_status.SimpleText, "");
      });
  Start(user);
}

TEST_F(DesignTviewsTest, AvailableProjectsAreListedAndOpenedFromTheTree) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewProject(user, "SRVP", "Server side", "opt_vb5", "opt_serveronly")
      .Do("SRVP modules", [&] { AppendLines(Proj("SRVPM.VBP"), {"Class=CUSTMASDB; ..\\SRC\\CUSTMASD.CLS",
                                                                "Class=DMField; ..\\COMMON\\DMFIELD.CLS"}); });
  // A new server project has generated nothing yet: leaving it asks
  // nothing.
  NewProject(user, "DEMO", "Demo client", "opt_vb432", "opt_clientserver");
  user.Check([&] {
        auto& t = Win().tree_avail_proj;
        EXPECT_EQ(Nodes(t), Sorted({"Available Projects |  | Available Projects | PROJECT | ",
                                    "Av Projects#NewProject | Available Projects | New Project | NEW_ITEM | ",
                                    "Av Projects#ServerOnly | Available Projects | Server Only Projects | "
                                    "SERVER_PROJECT | ",
                                    "Av Projects#ClientOnly | Available Projects | Client Only Projects | "
                                    "CLIENT_PROJECT | ",
                                    "Av Projects#ClientAndServer | Available Projects | Client And Server Projects | "
                                    "PROJECT | ",
                                    "Av Projects#ServerOnly#SRVP | Av Projects#ServerOnly | SRVP, Server side | "
                                    "SERVER_PROJECT5 | SRVP",
                                    "Av Projects#ClientAndServer#DEMO | Av Projects#ClientAndServer | DEMO, Demo "
                                    "client | CURR_PROJECT | DEMO"}));
        ASSERT_NE(t.SelectedItem(), nullptr);
        EXPECT_EQ(t.SelectedItem()->Key(), "Av Projects#ClientAndServer#DEMO");
        EXPECT_EQ(AvailProjIdentity(*t.SelectedItem()).type, "CLISRV_PROJECT");
        EXPECT_EQ(AvailProjIdentity(*t.SelectedItem()).project, "DEMO");
      })
      .Do("Projects tab", [] { Win().tab_design_tviews.UserSelect(1); })
      .Check([] {
        EXPECT_TRUE(Win().tree_avail_proj.Visible());
        EXPECT_FALSE(Win().tree_design.Visible());
        EXPECT_FALSE(Win().com_generate.Visible());
        EXPECT_EQ(Win().nav_status.SimpleText, "Select a Project and open it with a doubleclick.");
      })
      .Do("double click the open project",
          [] { Win().tree_avail_proj.UserDblClickNode("Av Projects#ClientAndServer#DEMO"); })
      .Answer(forms::vbOK, "Project already open.")
      .Check(LastBoxTitledWithTheApplication)
      .Do("double click the root", [] { Win().tree_avail_proj.UserDblClickNode("Available Projects"); })
      .Answer(forms::vbOK, "Nothing to expand.")
      .Check(LastBoxTitledWithTheApplication)
      // A question before another project is opened carries the title too.
      .Do("the Dictionary OLE Server to be generated",
          [] { dictionary_manager::dict_tviews().tree_dictdll.Item("OLETables#").Image = "TABLE_ALTERED"; })
      .Do("double click SRVP", [] { Win().tree_avail_proj.UserDblClickNode("Av Projects#ServerOnly#SRVP"); })
      .Answer(forms::vbNo,
              "It is indicated that the Dictionary OLE Server needs to be code generated. Do you still want to open "
              "another project?")
      .Check(LastBoxTitledWithTheApplication)
      .Do("the Dictionary OLE Server generated",
          [] { dictionary_manager::dict_tviews().tree_dictdll.Item("OLETables#").Image = "TABLE"; })
      // Delete acts on project nodes only: on a group, the root or New
      // Project it does nothing and the hint stays.
      .Do("Delete on the groups, the root and New Project", [] {
        for (const char* key : {"Av Projects#ServerOnly", "Available Projects", "Av Projects#NewProject"}) {
          Win().tree_avail_proj.UserClickNode(key);
          const std::string hint = Win().nav_status.SimpleText;
          int del = 46;
          Win().tree_avail_proj.KeyDown.Invoke(del, 0);
          EXPECT_EQ(Win().nav_status.SimpleText, hint) << key;
          EXPECT_FALSE(hint.empty()) << key;
        }
      })
      // Start Aid of the explorer: one press shows the start aid of a
      // client-and-server project once.
      .Click(Win().com_aid)
      .Check([&] {
        EXPECT_TRUE(frame->M("desaid_item").Checked);
        EXPECT_TRUE(guide::AidWindowNamed("design_aid").Visible());
      })
      // The popup of a group offers nothing to open.
      .Do("right click the group", RightClickNode(Win().tree_avail_proj, "Av Projects#ServerOnly"))
      .ChoosePopup("no choice",
                   [](forms::MenuItem&) -> forms::MenuItem* {
                     EXPECT_EQ(ItemState("projavail_popup_openproj"), "Open Project... (disabled)");
                     EXPECT_EQ(ItemState("projavail_popup_delproj"), "Delete Project... (disabled)");
                     EXPECT_EQ(ItemState("projavail_popup_expand"), "Expand/Collapse");
                     return nullptr;
                   })
      .Do("right click SRVP", RightClickNode(Win().tree_avail_proj, "Av Projects#ServerOnly#SRVP"))
      .ChoosePopup("Open", [](forms::MenuItem&) -> forms::MenuItem* {
        EXPECT_EQ(ItemState("projavail_popup_openproj"), "Open ServerOnly Project SRVP...");
        EXPECT_EQ(ItemState("projavail_popup_delproj"), "Delete ServerOnly Project SRVP...");
        EXPECT_EQ(ItemState("projavail_popup_expand"), "Expand/Collapse (disabled)");
        EXPECT_EQ(Win().nav_status.SimpleText, "Doubleclick to open the ServerOnly project SRVP");
        return &mainwindow::popup_menu_form().M("projavail_popup_openproj");
      })
      .Check([&] {
        auto& w = Win();
        EXPECT_EQ(appservices::gVsProject, "SRVP");
        EXPECT_EQ(design::gVsProjectType, "ServerOnly");
        EXPECT_NE(frame->Caption.find("], Current Project = SRVP (Server Only)"), std::string::npos) << frame->Caption;
        EXPECT_EQ(w.tree_avail_proj.Item("Av Projects#ServerOnly#SRVP").Image, "CURR_PROJECT");
        EXPECT_EQ(w.tree_avail_proj.Item("Av Projects#ClientAndServer#DEMO").Image, "PROJECT");
        EXPECT_EQ(w.tab_design_tviews.SelectedIndex(), 2);
        // Another project: the start aid of the old one is closed.
        EXPECT_FALSE(frame->M("desaid_item").Checked);
        EXPECT_FALSE(guide::AidWindowNamed("design_aid").Visible());
        EXPECT_EQ(w.frame_proj_title.Caption, "Project Explorer (ServerOnly SRVP)");
        // The module of the server project stands in the Project Explorer;
        // the database class of DMFIELD is no module.
        ASSERT_EQ(w.ModuleArray().size(), 1u);
        EXPECT_EQ(w.ModuleArray()[0].status, "MODULE");
        EXPECT_EQ(Nodes(w.tree_project),
                  Sorted({"Design Modules |  | Server Design Modules | SERVER_PROJECT5 | Design Modules",
                          "MTAB# | Design Modules | MTAB (Maintenance) Modules | DESIGN | MTAB#",
                          "STAB# | Design Modules | STAB (Selection) Modules | DESIGN | STAB#",
                          "XTAB# | Design Modules | Unidentified Modules | DESIGN | XTAB#",
                          "MTAB#CUSTMAS | MTAB# | CUSTMAS | MODULE | CUSTMAS"}));
        EXPECT_EQ(Nodes(w.tree_design),
                  Sorted({"Design Modules |  | Project SRVP | SERVER_PROJECT5 | ",
                          "DM Modules#ProjectOptions | Design Modules | Project Options | PROJOPTIONS | ",
                          "DM Modules#OpenVB | Design Modules | Open Visual Basic | OPEN_VB5 | ",
                          "DM Modules#New | Design Modules | New Design Module | NEW_MODULE | ",
                          "DM Modules#Add | Design Modules | Add existing Design Module | ADD_MODULE | ",
                          "DM Modules#MakeDLL | Design Modules | Make Server DLL File | MAKE_DLL | "}));
        EXPECT_EQ(TreeProjectIdentity(w.tree_project.Item("MTAB#CUSTMAS")).type, "MODULE");
        EXPECT_EQ(TreeProjectIdentity(w.tree_project.Item("MTAB#")).type, "");
      })
      // A server-only module's details: no connections, buttons or
      // messages; the server's words for the parts.
      .Do("expand MTAB", [] { Win().tree_project.UserToggleNode("MTAB#"); })
      .Check([] { EXPECT_EQ(Win().nav_status.SimpleText, "Doubleclick to expand/collapse."); })
      .Do("click CUSTMAS", [] { Win().tree_project.UserClickNode("MTAB#CUSTMAS"); })
      .Check([&] {
        EXPECT_EQ(Nodes(Win().tree2_project),
                  Sorted({"MTAB# |  | MTAB Module, " + Db("description", "CUSTMAS") + " | DESIGN | ",
                          "MTAB#CUSTMAS | MTAB# | CUSTMAS, CUSTOMER | MODULE | ",
                          "MTAB#CUSTMAS#Properties | MTAB#CUSTMAS | Properties | PROPERTIES | ",
                          "MTAB#CUSTMAS#ClientRef | MTAB#CUSTMAS | Referenced From Clients | CLIENT_PROJECT | ",
                          "MTAB#CUSTMAS#Form | MTAB#CUSTMAS | Included Columns | FORM | ",
                          "MTAB#CUSTMAS#FormFields | MTAB#CUSTMAS | Column Attributes | FORM_FIELDS | ",
                          "MTAB#CUSTMAS#FormFields#DUMMY | MTAB#CUSTMAS#FormFields | DUMMY | LEAF | ",
                          "MTAB#CUSTMAS#Localwksp | MTAB#CUSTMAS | Local Fields | LOCALWKSP | ",
                          "MTAB#CUSTMAS#Localwksp#New | MTAB#CUSTMAS#Localwksp | New Local Field | NEW_ITEM | "}));
      });
  Start(user);
}

// A module of the design tree shown in the details tree: its fixed nodes,
// then its branches read from the design database when they are expanded;
// the details popup menu opens the part windows on the selected node.
TEST_F(DesignTviewsTest, ModuleDetailsAreReadFromTheDesignDatabaseAndOpenTheirWindows) {
  forms::ScriptedUser user{forms::kManualClock};
  auto& popups = mainwindow::popup_menu_form();
  const std::string descr = "Customer maintenance";
  DemoProject(user)
      .Check([&] { ASSERT_EQ(Db("description", "CUSTMAS"), descr); })
      .Do("expand MTAB", [] { Win().tree_design.UserToggleNode("MTAB#"); })
      .Do("right click CUSTMAS", RightClickNode(Win().tree_design, "MTAB#CUSTMAS"))
      .ChoosePopup("no choice", [](forms::MenuItem&) -> forms::MenuItem* {
        EXPECT_EQ(ItemState("projman_popup_addmenu"), "Add CUSTMAS as Menu Item");
        EXPECT_EQ(ItemState("projman_popup_remmod"), "Remove CUSTMAS from Project");
        EXPECT_EQ(ItemState("projman_popup_expand"), "Expand/Collapse (disabled)");
        EXPECT_EQ(ItemState("projman_popup_srvdll"), "Make Server DLL File... (hidden)");
        EXPECT_EQ(ItemState("projman_popup_comobj"), "Server Object Properties... (hidden)");
        return nullptr;
      })
      .Do("click CUSTMAS", [] { Win().tree_design.UserClickNode("MTAB#CUSTMAS"); })
      .Check([&] {
        auto& w = Win();
        EXPECT_EQ(w.nav_status.SimpleText,
                  "Drag the module to the Project Explorer or to the trashcan (removal from the project).");
        EXPECT_EQ(w.frame_proj2_title.Caption, " Design Module CUSTMAS");
        EXPECT_EQ(appservices::gVsCurrModule, "CUSTMAS");
        EXPECT_EQ(appservices::gVsCurrBuildBlock, "M_TAB");
        const std::string m = "MTAB#CUSTMAS";
        EXPECT_EQ(Nodes(w.tree2_project),
                  Sorted({"MTAB# |  | MTAB Module, " + descr + " | DESIGN | ",
                          m + " | MTAB# | CUSTMAS, " + Db("table_name", "CUSTMAS") + " | MODULE | ",
                          m + "#Properties | " + m + " | Properties | PROPERTIES | ",
                          m + "#Form | " + m + " | Define Form | FORM | ",
                          m + "#FormFields | " + m + " | Form Fields | FORM_FIELDS | ",
                          m + "#FormFields#DUMMY | " + m + "#FormFields | DUMMY | LEAF | ",
                          m + "#Connections | " + m + " | Connections | CONN | ",
                          m + "#Connections#CUSTLST | " + m + "#Connections | CUSTLST, Modal STAB, " +
                              Db("description", "CUSTLST") + " | LEAF | CUSTLST",
                          m + "#Buttons | " + m + " | Command Buttons | BUTTONS | ",
                          m + "#Buttons#New | " + m + "#Buttons | New Command Button | NEW_ITEM | ",
                          m + "#Messages | " + m + " | Messages | MESSAGES | ",
                          m + "#Messages#New | " + m + "#Messages | New Message | NEW_ITEM | ",
                          m + "#Localwksp | " + m + " | Local Fields | LOCALWKSP | ",
                          m + "#Localwksp#New | " + m + "#Localwksp | New Local Field | NEW_ITEM | "}));
      })
      // The command buttons, read twice: each button shows once, the New
      // leaf first.
      .Do("expand Buttons", [] { Win().tree2_project.UserToggleNode("MTAB#CUSTMAS#Buttons"); })
      .Do("collapse Buttons", [] { Win().tree2_project.UserToggleNode("MTAB#CUSTMAS#Buttons"); })
      .Do("expand Buttons", [] { Win().tree2_project.UserToggleNode("MTAB#CUSTMAS#Buttons"); })
      .Check([&] {
        ASSERT_EQ(Query("SELECT prog_func_nr FROM qvd_screen_functions WHERE module_name = 'CUSTMAS'"), Rows{"1"});
        ASSERT_EQ(Query("SELECT module_or_panel FROM qvd_screen_functions WHERE module_name = 'CUSTMAS'"),
                  Rows{"CUSTLST"});
        EXPECT_EQ(Children(Win().tree2_project, "MTAB#CUSTMAS#Buttons"),
                  (Rows{"New Command Button", "1, 'Find Customer', calling modal STAB module 'CUSTLST'"}));
        EXPECT_EQ(Win().tree2_project.Item("MTAB#CUSTMAS#Buttons#1").Tag, "1");
      })
      // The messages: the module's own with the building block's default
      // messages in the base language that it does not override.
      .Do("expand Messages", [] { Win().tree2_project.UserToggleNode("MTAB#CUSTMAS#Messages"); })
      .Check([&] {
        const Rows own = Query("SELECT mess_nr FROM qvd_screen_messages WHERE module_name = 'CUSTMAS'");
        ASSERT_EQ(own, Rows{"05"});
        Rows expected{"MTAB#CUSTMAS#Messages#New"};
        const Rows defaults =
            Query("SELECT mess_nr FROM qvd_lang_message WHERE build_block = 'M_TAB' AND user_language = 'ENG' "
                  "ORDER BY mess_nr");
        ASSERT_FALSE(defaults.empty());
        for (const std::string& nr : defaults)
          if (nr != "05") expected.push_back("MTAB#CUSTMAS#Messages#" + nr);
        expected.push_back("MTAB#CUSTMAS#Messages#05");
        ASSERT_GT(expected.size(), 3u);
        Rows keys;
        for (const forms::Node* c : Win().tree2_project.Item("MTAB#CUSTMAS#Messages").Children())
          keys.push_back(c->Key());
        EXPECT_EQ(Sorted(keys), Sorted(expected));
        EXPECT_EQ(Win().tree2_project.Item("MTAB#CUSTMAS#Messages#05").Text, "05, 'No customer with this identity.'");
        // A default message the module does not override shows its text.
        const std::string nr = defaults[0] == "05" ? defaults.at(1) : defaults[0];
        const Rows default_text = Query(
            "SELECT message_text FROM qvd_lang_message WHERE build_block = 'M_TAB' AND user_language = 'ENG' AND "
            "mess_nr = '" + nr + "'");
        ASSERT_EQ(default_text.size(), 1u);
        EXPECT_EQ(Win().tree2_project.Item("MTAB#CUSTMAS#Messages#" + nr).Text, nr + ", '" + default_text[0] + "'");
      })
      // Collapsing a branch while the root is selected keeps the root
      // selected; the status bar tells of the collapsed branch.
      .Do("select the root", [] { Win().tree2_project.UserClickNode("MTAB#"); })
      .Do("collapse Messages", [] { Win().tree2_project.UserToggleNode("MTAB#CUSTMAS#Messages"); })
      .Check([] {
        auto& t = Win().tree2_project;
        ASSERT_NE(t.SelectedItem(), nullptr);
        EXPECT_EQ(t.SelectedItem()->Key(), "MTAB#");
        EXPECT_FALSE(t.Item("MTAB#CUSTMAS#Messages").Expanded());
        EXPECT_EQ(Win().nav_status.SimpleText, "Doubleclick to expand/collapse");
      })
      // The form fields: panel, identity, kind.
      .Do("expand Form Fields", [] { Win().tree2_project.UserToggleNode("MTAB#CUSTMAS#FormFields"); })
      .Check([&] {
        auto& t = Win().tree2_project;
        EXPECT_FALSE(t.Exists("MTAB#CUSTMAS#FormFields#DUMMY"));
        Rows expected;
        for (const std::string& id :
             Query("SELECT table_name || '.' || column_name FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND "
                   "panel_name LIKE 'WOLK_PC_DBOX_%' ORDER BY panel_name, table_name, column_name"))
          expected.push_back("MTAB#CUSTMAS#FormFields#" + id);
        ASSERT_GT(expected.size(), 5u);
        Rows keys;
        for (const forms::Node* c : t.Item("MTAB#CUSTMAS#FormFields").Children()) keys.push_back(c->Key());
        EXPECT_EQ(keys, expected);
        ASSERT_EQ(Query("SELECT field_type || pc_visible FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND "
                        "column_name = 'CO_PHONE_NO'"),
                  Rows{"V1"});
        EXPECT_EQ(t.Item("MTAB#CUSTMAS#FormFields#CUSTOMER.CUSTOMER_ID").Text, "Main, CUSTOMER.CUSTOMER_ID, Key");
        EXPECT_EQ(t.Item("MTAB#CUSTMAS#FormFields#COMPANY.CO_PHONE_NO").Text, "Main, COMPANY.CO_PHONE_NO, Display");
        EXPECT_EQ(t.Item("MTAB#CUSTMAS#FormFields#CUSTOMER.CU_STREET").Text, "Tab1, CUSTOMER.CU_STREET, Input");
      })
      // Edit Item of the details popup on button 1 opens its window on it.
      .Do("click button 1", [] { Win().tree2_project.UserClickNode("MTAB#CUSTMAS#Buttons#1"); })
      .Do("details popup", [&] { Win().PopupMenu(popups.M("projdmdet_popup_menu")); })
      .ChoosePopup(popups.M("projdmdet_popup_edit_item"))
      .Check([] {
        ASSERT_EQ(module_parts::cmdma_ms().mVoForms.size(), 1u);
        auto& f = static_cast<module_parts::CommandButtonForm&>(*module_parts::cmdma_ms().mVoForms[0]);
        EXPECT_EQ(f.bas__prog_func_nr.Text(), "1");
        EXPECT_EQ(f.bas__module_or_panel.Text(), "CUSTLST");
      })
      // Properties: the module's properties window, left with Cancel.
      .Do("details popup", [&] { Win().PopupMenu(popups.M("projdmdet_popup_menu")); })
      .ChoosePopup(popups.M("projdmdet_popup_prop"))
      .Check([] {
        EXPECT_EQ(forms::ActiveForm()->name(), "dm_prop");
        EXPECT_EQ(forms::ActiveForm()->Caption, "MTAB Properties (CUSTMAS)");
      })
      .Do("cancel", ClickOn("dm_prop", "com_cancel"))
      // Edit Item on a form field: its attribute window; a save refreshes
      // the form field branch.
      .Do("click field", [] { Win().tree2_project.UserClickNode("MTAB#CUSTMAS#FormFields#CUSTOMER.CU_STREET"); })
      .Do("details popup", [&] { Win().PopupMenu(popups.M("projdmdet_popup_menu")); })
      .ChoosePopup(popups.M("projdmdet_popup_edit_item"))
      .Check([] {
        ASSERT_EQ(forms::ActiveForm()->name(), "form_fldmt");
        EXPECT_EQ(forms::ActiveForm()->Caption, "MTAB Form Field Attribute (CUSTMAS)");
        EXPECT_EQ(static_cast<forms::Label&>(forms::ActiveForm()->Ctl("t_tab_info")).Caption, "Tab1");
      })
      .Do("save", ClickOn("form_fldmt", "com_save"))
      .Check([] {
        const auto& r = Win().Refreshed();
        EXPECT_NE(std::find(r.begin(), r.end(), "FORMFIELDS"), r.end());
      })
      // New Item on the Properties node does nothing.
      .Do("click Properties", [] { Win().tree2_project.UserClickNode("MTAB#CUSTMAS#Properties"); })
      .Do("details popup", [&] { Win().PopupMenu(popups.M("projdmdet_popup_menu")); })
      .ChoosePopup(popups.M("projdmdet_popup_new_item"))
      .Check([] {
        EXPECT_EQ(module_parts::msgms_ms().mVoForms.size(), 0u);
        EXPECT_EQ(module_parts::cmdma_ms().mVoForms.size(), 1u);
      })
      // The connection of the Project Explorer: Returned Data opens the
      // returning data window of CUSTMAS calling CUSTLST.
      .Do("click connection", [] {
        Win().tree_project.UserToggleNode("VBMENU_DEMO_app");
        Win().tree_project.UserToggleNode("#CUSTMAS#");
        Win().tree_project.UserClickNode("#CUSTMAS#CUSTLST#");
      })
      .Check([] {
        EXPECT_EQ(Win().nav_status.SimpleText,
                  "Connection from module 'CUSTMAS' to module 'CUSTLST'. Drag the module to Code Generation or to the "
                  "trashcan for removal.");
        // The details show CUSTLST as called from CUSTMAS.
        EXPECT_EQ(Win().tree2_project.Item("STAB#CUSTLST#Returned").Text, "Returned Data to 'CUSTMAS'");
        EXPECT_EQ(DMDetailsIdentity(Win().tree2_project.Item("STAB#CUSTLST#Returned")).identity, "CUSTMAS");
        EXPECT_FALSE(Win().tree2_project.Exists("STAB#CUSTLST#Buttons"));
        EXPECT_TRUE(Win().tree2_project.Exists("STAB#CUSTLST#Selections#New"));
      })
      .Do("selections", [] { Win().tree2_project.UserToggleNode("STAB#CUSTLST#Selections"); })
      .Check([&] {
        ASSERT_EQ(Query("SELECT select_type FROM qvd_common_select WHERE module_name = 'CUSTLST'"), Rows{"="});
        EXPECT_EQ(Children(Win().tree2_project, "STAB#CUSTLST#Selections"),
                  (Rows{"New Selection Criteria", "01, CU_LAST_NAME, 'LIKE'"}));
      })
      .Do("right click the connection", RightClickNode(Win().tree_project, "#CUSTMAS#CUSTLST#"))
      .ChoosePopup("Returned Data", [](forms::MenuItem&) -> forms::MenuItem* {
        EXPECT_EQ(ItemState("projexpl_popup_del_data"), "Delivered Data from CUSTMAS to CUSTLST...");
        EXPECT_EQ(ItemState("projexpl_popup_ret_data"), "Returned Data to CUSTMAS from CUSTLST...");
        EXPECT_EQ(ItemState("projexpl_popup_del_conn"), "Delete Connection from CUSTMAS to CUSTLST");
        EXPECT_EQ(ItemState("projexpl_popup_rem_menu"), "Remove as Menu Item (disabled)");
        EXPECT_EQ(ItemState("projexpl_popup_gen"), "Add CUSTLST to Code Generation");
        return &mainwindow::popup_menu_form().M("projexpl_popup_ret_data");
      })
      .Check([] {
        ASSERT_NE(connections::dtrma_bs().Window(0), nullptr);
        EXPECT_EQ(connections::dtrma_bs().Window(0)->name(), "dtrma_bB");
      })
      // New Item on the Messages branch opens an empty message of CUSTMAS.
      .Do("click CUSTMAS again", [] { Win().tree_design.UserClickNode("MTAB#CUSTMAS"); })
      .Check([] { EXPECT_EQ(appservices::gVsCurrModule, "CUSTMAS"); })
      .Do("click Messages", [] { Win().tree2_project.UserClickNode("MTAB#CUSTMAS#Messages"); })
      .Do("details popup", [&] { Win().PopupMenu(popups.M("projdmdet_popup_menu")); })
      .ChoosePopup(popups.M("projdmdet_popup_new_item"))
      .Check([] {
        ASSERT_EQ(module_parts::msgms_ms().mVoForms.size(), 1u);
        auto& f = static_cast<module_parts::MessageForm&>(*module_parts::msgms_ms().mVoForms[0]);
        EXPECT_EQ(f.bas__mess_nr.Text(), "");
      });
  Start(user);
  EXPECT_EQ(Win().Actions(), (Rows{"DMDET_EDIT_ITEM", "DMDET_PROPERTIES", "DMDET_EDIT_ITEM", "DMDET_NEW_ITEM",
                                   "EXPL_RETURNED_DATA", "DMDET_NEW_ITEM"}));
}

// The split bar gives one explorer pane width from the other, within 500
// twips of their outer edges; closing the window only hides it.
std::pair<forms::Twips, forms::Twips> PointOf(forms::TreeView& tree, const std::string& key);

TEST_F(DesignTviewsTest, SplitBarMovesThePanesAndTheCloseBoxHides) {
  forms::ScriptedUser user{forms::kManualClock};
  struct Widths {
    forms::Twips proj, title, tree, left2, width2, tree2;
  } before{};
  auto now = [] {
    auto& w = Win();
    return Widths{w.frame_tree_proj.Width, w.frame_proj_title.Width, w.tree_project.Width,
                  w.frame_tree2_proj.Left, w.frame_tree2_proj.Width, w.tree2_project.Width};
  };
  DemoProject(user)
      .Check([&] {
        before = now();
        // The window's title bar shows the design tools' picture.
        ASSERT_TRUE(Win().Icon);
        EXPECT_EQ(Win().Icon->name, "img_min_des");
        // The bar stands on the border of the two panes.
        EXPECT_EQ(Win().com_split.Left + Win().com_split.Width / 2, Win().frame_tree2_proj.Left);
        // The two panes share the window's width beside the tab strip and
        // the trash's column alike: each got the same width added to its
        // design width, and the trash's column ends at the window's edge
        // with the buttons 50 twips right of the details pane.
        auto& w = Win();
        EXPECT_EQ(w.frame_tree2_proj.Width, w.frame_tree_proj.Width);
        EXPECT_EQ(w.pan_trash.Left, w.frame_tree2_proj.Left + w.frame_tree2_proj.Width);
        // (within the twip that halving an odd width leaves over)
        EXPECT_LE(std::abs(w.ScaleWidth() - (w.pan_trash.Left + w.pan_trash.Width)), 1);
        EXPECT_EQ(w.com_aid.Left, w.frame_tree2_proj.Left + w.frame_tree2_proj.Width + 50);
        EXPECT_EQ(w.frame_tree_proj.Left, w.tab_design_tviews.Left + w.tab_design_tviews.Width);
      })
      .MouseDown(Win().com_split, forms::vbLeftButton, 30, 100);
  // The mouse goes right in steps of 20 twips, each within the bar.
  for (int i = 0; i < 30; ++i) user.MouseMove(Win().com_split, forms::vbLeftButton, 50, 100);
  user.Check([&] {
        // Only the bar moves while the button is held.
        EXPECT_EQ(now().proj, before.proj);
        EXPECT_EQ(Win().com_split.Left + Win().com_split.Width / 2, before.left2 + 600);
      })
      .MouseUp(Win().com_split, forms::vbLeftButton, 30, 100)
      .Check([&] {
        const Widths after = now();
        EXPECT_EQ(after.proj, before.proj + 600);
        EXPECT_EQ(after.title, before.title + 600);
        EXPECT_EQ(after.tree, before.tree + 600);
        EXPECT_EQ(after.left2, before.left2 + 600);
        EXPECT_EQ(after.width2, before.width2 - 600);
        EXPECT_EQ(after.tree2, before.tree2 - 600);
        before = after;
      })
      // Towards the details pane's right edge the bar stops 500 twips
      // before it.
      .MouseDown(Win().com_split, forms::vbLeftButton, 30, 100);
  for (int i = 0; i < 200; ++i) user.MouseMove(Win().com_split, forms::vbLeftButton, 59, 100);
  user.MouseUp(Win().com_split, forms::vbLeftButton, 30, 100)
      .Check([&] {
        auto& w = Win();
        const forms::Twips right = before.left2 + before.width2;
        EXPECT_LT(w.com_split.Left, right - 500);
        EXPECT_GE(w.com_split.Left, right - 500 - 29);
        EXPECT_EQ(w.frame_tree2_proj.Left + w.frame_tree2_proj.Width, right);
      })
      // The mouse over the window's free area clears the main window's
      // status text.
      .Do("status text", [&] { frame->status_bar_info.Caption = " Show current settings"; })
      .Do("move over the window", [] { Win().MouseMove.Invoke(0, 0, 10, 10); })
      .Check([&] { EXPECT_EQ(frame->status_bar_info.Caption, ""); });
  // A module dragged over the split bar or the tab strip: the "no drop"
  // icon and the status text of the drag's start; without a drag the
  // status line is only cleared.
  for (forms::Control* over : std::initializer_list<forms::Control*>{&Win().com_split, &Win().tab_design_tviews}) {
    user.Do("drag CUSTMAS over " + over->name(), [over] {
          auto& w = Win();
          const auto [x, y] = PointOf(w.tree_design, "MTAB#CUSTMAS");
          w.tree_design.UserPress(forms::vbLeftButton, 0, x, y);
          w.nav_status.SimpleText = "before the drag";
          w.tree_design.MouseMove.Invoke(forms::vbLeftButton, 0, x, y);
          w.nav_status.SimpleText = "shown while dragging";
          over->DragOver.Invoke(w.tree_design, 10, 10, forms::vbOver);
        })
        .Check([over] {
          auto& w = Win();
          EXPECT_EQ(w.nav_status.SimpleText, "before the drag") << over->name();
          ASSERT_TRUE(w.tree_design.DragIcon) << over->name();
          EXPECT_EQ(w.tree_design.DragIcon, w.img_no_drop.Picture) << over->name();
        })
        .Do("end the drag", [over] {
          auto& w = Win();
          w.tree_design.Drag(forms::vbEndDrag);
          w.tree_design.DragDrop.Invoke(w.tree_design, 10, 10);
          w.nav_status.SimpleText = "no drag";
          w.tree_design.DragIcon = nullptr;
          over->DragOver.Invoke(w.tree_design, 10, 10, forms::vbOver);
        })
        .Check([over] {
          EXPECT_EQ(Win().nav_status.SimpleText, "") << over->name();
          EXPECT_FALSE(Win().tree_design.DragIcon) << over->name();
        });
  }
  user.CloseBox(Win())
      .Check([] {
        EXPECT_FALSE(Win().Visible());
        EXPECT_TRUE(Win().FormLoaded());
        EXPECT_TRUE(Win().tree_design.Exists("MTAB#CUSTMAS"));
      });
  Start(user);
}

// ---- the explorer's actions -----------------------------------------------------

// The point of a node where its tree shows it.
std::pair<forms::Twips, forms::Twips> PointOf(forms::TreeView& tree, const std::string& key) {
  forms::Node& node = tree.Item(key);
  node.EnsureVisible();
  const auto shown = tree.VisibleNodes();
  const auto at = std::find(shown.begin(), shown.end(), &node);
  if (at == shown.end()) throw forms::ScriptFailure("node " + key + " is not shown");
  int depth = 0;
  for (forms::Node* p = node.Parent(); p; p = p->Parent()) ++depth;
  return {depth * tree.Indentation + 10, static_cast<forms::Twips>(at - shown.begin()) * tree.RowHeight + tree.RowHeight / 2};
}
// Below the last node shown: no node there.
forms::Twips Below(const forms::TreeView& tree) {
  return static_cast<forms::Twips>(tree.VisibleNodes().size() + 2) * tree.RowHeight;
}

// Drags the node `key` of `from` and drops it on `target` at (x, y).
std::function<void()> DragNode(forms::TreeView& from, std::string key, forms::Control& target, forms::Twips x = 0,
                               forms::Twips y = 0) {
  return [&from, key, &target, x, y] {
    const auto [px, py] = PointOf(from, key);
    from.UserPress(forms::vbLeftButton, 0, px, py);
    from.MouseMove.Invoke(forms::vbLeftButton, 0, px, py);
    if (forms::DragSource() != &from) throw forms::ScriptFailure("no drag of " + key);
    from.Drag(forms::vbEndDrag);
    target.DragOver.Invoke(from, x, y, forms::vbEnter);
    target.DragDrop.Invoke(from, x, y);
  };
}

Rows FileLines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return platform::SplitLines(s.str());
}

class DesignActionsTest : public DesignTviewsTest {
 protected:
  // DEMO as DemoProject leaves it, with the About item's Click procedure
  // that the menu items' procedures go in front of.
  // A drag onto the Project Explorer of a main form file whose line
  // `anchor` became `replacement`: refused with the message naming `missing`.
  void FailedMenuEdit(const std::string& anchor, const std::string& replacement, bool block_kept);
  forms::ScriptedUser& Demo(forms::ScriptedUser& user) {
    DemoProject(user).Do("about procedure", [&] {
      AppendLines(Proj("DEMOM.FRM"), {"Private Sub about_item_Click ()", "End Sub"});
    });
    return user;
  }
  Rows Tree(const forms::TreeView& t) { return Nodes(t); }
  // The client-only project CLI with CUSTMAS and CUSTLST, both using the
  // server object CUST_SRV, CUSTMAS also naming `custmas_server` as its MTAB
  // server; the main form file gives CUST_SRV the package SRVPKG on PKGDSN.
  forms::ScriptedUser& ClientWithPackage(forms::ScriptedUser& user, const std::string& custmas_server) {
    StartSteps(user);
    return NewProject(user, "CLI", "Client only", "opt_vb432", "opt_clientonly")
        .Do("modules, servers and packages", [this, custmas_server] {
          Query("UPDATE qvd_screen_general SET print_form = 'CUST_SRV', select_column = '" + custmas_server +
                "' WHERE module_name = 'CUSTMAS'");
          Query("UPDATE qvd_screen_general SET print_form = 'CUST_SRV', select_column = '' WHERE module_name = "
                "'CUSTLST'");
          AppendLines(Proj("CLIM.VBP"), {"Form=..\\SRC\\CUSTMASB.FRM", "Form=..\\SRC\\CUSTLSTB.FRM"});
          InsertBefore(Proj("CLIM.FRM"), "'(* _..ZServerProject_SET_ *)",
                       {"       Call AddServerProject(\"SRVPKG\", \"PKGDSN\", gVsUsername, gVsPassword)",
                        "       gVcOLEServerObjects.Add Item:=\"SRVPKG\", Key:=\"CUSTxSRVDBEntity\""});
        });
  }
};

// A module dropped from the design tree on the Project Explorer becomes an
// item of the application menu: its block before the End Application item
// and its Click procedure before the About item's. A second drop is
// refused; removing the item gives the file back as it was. A caption that
// holds "End" does not cut the removal short.
TEST_F(DesignActionsTest, MenuItemsAreAddedToAndRemovedFromTheMainFormFile) {
  forms::ScriptedUser user{forms::kManualClock};
  Rows before;
  Demo(user)
      .Check([&] {
        before = FileLines(Proj("DEMOM.FRM"));
        EXPECT_EQ(Win().tree_design.Item("STAB#CUSTLST").Image, "MODULE");
      })
      .Do("drag CUSTLST to the empty Project Explorer",
          [&] { DragNode(Win().tree_design, "STAB#CUSTLST", Win().tree_project, 100, Below(Win().tree_project))(); })
      .Check([&] {
        auto& w = Win();
        Rows expected = before;
        auto exit = std::find(expected.begin(), expected.end(), "      Begin VB.Menu WOLK_End_Application ");
        ASSERT_NE(exit, expected.end());
        expected.insert(exit, {"      Begin VB.Menu custlst_item", "         Caption = \"custlst\"", "      End"});
        auto about = std::find(expected.begin(), expected.end(), "Private Sub about_item_Click ()");
        ASSERT_NE(about, expected.end());
        const std::string hyphens = "'" + std::string(67, '-');
        expected.insert(about,
                        {"Private Sub custlst_item_Click ()", "", hyphens, "' Activate Design Module custlst", hyphens,
                         "", "    On Error GoTo custlst_item_click_EH", "",
                         "    Call custlstB.Activate(\"DEMOM\", 0, \"WOLK_TOP_MENU\", CInt(Me.Left), CInt(Me.Top))", "",
                         "    Exit Sub", "", "custlst_item_click_EH:", "", "' Error occurred, show error message", "",
                         "    Call WOLK_ShowErrorMessage(gVsEventText & \" DEMOM, custlst_item_Click\")",
                         "    Exit Sub", "End Sub"});
        EXPECT_EQ(FileLines(Proj("DEMOM.FRM")), expected);
        const forms::Node& item = w.tree_project.Item("#CUSTLST#");
        EXPECT_EQ(item.Parent()->Key(), "VBMENU_DEMO_app");
        EXPECT_EQ(item.Text, "CUSTLST, " + Db("description", "CUSTLST"));
        EXPECT_EQ(item.Image, "MENU_MODAL");
        EXPECT_EQ(item.Tag, "CUSTLST");
        EXPECT_EQ(w.tree_project.SelectedItem(), &item);
        EXPECT_EQ(w.ModuleInfo("CUSTLST")->menu, "True");
        EXPECT_FALSE(w.com_trash.Enabled());
        EXPECT_EQ(w.nav_status.SimpleText.find("Drop"), std::string::npos);
      })
      // The menu's word on the same module: refused, nothing written.
      .Do("select CUSTLST", [] { Win().tree_design.SetSelectedItem(&Win().tree_design.Item("STAB#CUSTLST")); })
      .Do("Add as Menu Item", [] { Win().PopupAction("ADD_MENU_ITEM"); })
      .Answer(forms::vbOK, "The Design Module is already defined as menu item.")
      .Check([&] {
        const Rows lines = FileLines(Proj("DEMOM.FRM"));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "      Begin VB.Menu custlst_item"), 1);
      })
      .Do("select the item", [] { Win().tree_project.SetSelectedItem(&Win().tree_project.Item("#CUSTLST#")); })
      .Menu(frame->M("project_menu"))
      .Menu(frame->M("prjrem_m_item"))
      .Answer(forms::vbYes, "Remove the Design Module 'CUSTLST' as menu item ?")
      .Check([&] {
        EXPECT_EQ(FileLines(Proj("DEMOM.FRM")), before);
        EXPECT_FALSE(Win().tree_project.Exists("#CUSTLST#"));
        EXPECT_EQ(Win().ModuleInfo("CUSTLST")->menu, "False");
        // Still reached from the menu through CUSTMAS.
        EXPECT_EQ(Win().tree_design.Item("STAB#CUSTLST").Image, "MODULE");
      })
      // CUSTMAS's caption holds "End": the Delete key removes its block whole.
      .Do("caption with End", [&] {
        Rows lines = FileLines(Proj("DEMOM.FRM"));
        for (std::string& l : lines)
          if (l == "         Caption         =   \"Customer\"") l = "         Caption         =   \"Back&End\"";
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        Write(Proj("DEMOM.FRM"), text);
        before = lines;
      })
      .Do("select CUSTMAS", [] { Win().tree_project.SetSelectedItem(&Win().tree_project.Item("#CUSTMAS#")); })
      .Do("Delete key", [] {
        int key = 46;
        Win().tree_project.KeyDown.Invoke(key, 0);
      })
      .Answer(forms::vbYes, "Remove the Design Module 'CUSTMAS' as menu item ?")
      .Check([&] {
        Rows expected = before;
        auto at = std::find(expected.begin(), expected.end(), "      Begin VB.Menu custmas_item ");
        ASSERT_NE(at, expected.end());
        expected.erase(at, at + 3);
        EXPECT_EQ(FileLines(Proj("DEMOM.FRM")), expected);
        EXPECT_FALSE(Win().tree_project.Exists("#CUSTMAS#"));
        EXPECT_FALSE(Win().tree_project.Exists("#CUSTMAS#CUSTLST#"));
        EXPECT_EQ(Win().tree_design.Item("MTAB#CUSTMAS").Image, "MOD_STANDALONE");
        EXPECT_EQ(Win().tree_design.Item("STAB#CUSTLST").Image, "MOD_STANDALONE");
      });
  Start(user);
}

// In a VB3 project the explorer writes a module's menu item in the form
// file's own menu lines: a "Begin Menu" block before the End Application
// item and a plain Sub.
TEST_F(DesignActionsTest, AVb3ProjectsMenuItemIsWrittenInItsOwnMenuLines) {
  forms::ScriptedUser user{forms::kManualClock};
  Rows before;
  Demo(user)
      .Do("a VB3 form file", [&] {
        project_files::CurrVBversion = "VB3";
        std::string text = Read(Proj("DEMOM.FRM"));
        for (std::size_t at; (at = text.find("Begin VB.Menu ")) != std::string::npos;)
          text.replace(at, 14, "Begin Menu ");
        Write(Proj("DEMOM.FRM"), text);
        before = FileLines(Proj("DEMOM.FRM"));
        Win().com_refresh.Click.Invoke();
      })
      .Do("drag CUSTLST to the empty Project Explorer",
          [&] { DragNode(Win().tree_design, "STAB#CUSTLST", Win().tree_project, 100, Below(Win().tree_project))(); })
      .Check([&] {
        Rows expected = before;
        auto exit = std::find(expected.begin(), expected.end(), "      Begin Menu WOLK_End_Application ");
        ASSERT_NE(exit, expected.end());
        expected.insert(exit, {"      Begin Menu custlst_item", "         Caption = \"custlst\"", "      End"});
        auto about = std::find(expected.begin(), expected.end(), "Private Sub about_item_Click ()");
        ASSERT_NE(about, expected.end());
        expected.insert(about, {"Sub custlst_item_Click ()", "", "' Activate Design Module custlst", "",
                                "    Call custlstc_Act(\"DEMOM\", 0, \"WOLK_TOP_MENU\", Me)", "End Sub"});
        EXPECT_EQ(FileLines(Proj("DEMOM.FRM")), expected);
      });
  Start(user);
}

// A module leaves the project through the trash: refused while another
// project module calls it or uses it as its server object, asked, then
// taken out of the project file, the main form file, the arrays and every
// tree.
TEST_F(DesignActionsTest, AModuleDroppedOnTheTrashLeavesTheProject) {
  forms::ScriptedUser user{forms::kManualClock};
  Demo(user)
      .Do("drag CUSTLST to the trash", [] { DragNode(Win().tree_design, "STAB#CUSTLST", Win().com_trash)(); })
      .Answer(forms::vbOK, "The module is connected (called upon) from Design Module CUSTMAS. Can not be removed.")
      .Check([&] {
        EXPECT_TRUE(Win().tree_design.Exists("STAB#CUSTLST"));
        EXPECT_FALSE(Win().com_trash.Enabled());
        EXPECT_EQ(Win().nav_status.SimpleText, "");
      })
      .Do("CUSTLST uses CUSTMAS as server",
          [&] { Query("UPDATE qvd_screen_general SET select_column = 'CUSTMAS' WHERE module_name = 'CUSTLST'"); })
      .Do("drag CUSTMAS to the trash", [] { DragNode(Win().tree_design, "MTAB#CUSTMAS", Win().com_trash)(); })
      .Answer(forms::vbOK, "Design Module 'CUSTLST' is referencing this module as Server object. Can not be removed.")
      .Do("no server", [&] {
        Query("UPDATE qvd_screen_general SET select_column = '' WHERE module_name = 'CUSTLST'");
      })
      // The drag shows what a drop would do.
      .Do("drag CUSTMAS over the trash", [] {
        auto& w = Win();
        const auto [x, y] = PointOf(w.tree_design, "MTAB#CUSTMAS");
        w.tree_design.UserPress(forms::vbLeftButton, 0, x, y);
        w.tree_design.MouseMove.Invoke(forms::vbLeftButton, 0, x, y);
        w.com_trash.DragOver.Invoke(w.tree_design, 10, 10, forms::vbOver);
      })
      .Check([] {
        EXPECT_EQ(Win().nav_status.SimpleText, "Drop to remove Design Module 'CUSTMAS' from the project");
        EXPECT_TRUE(Win().com_trash.Enabled());
      })
      .Do("drop", [] {
        Win().tree_design.Drag(forms::vbEndDrag);
        Win().com_trash.DragDrop.Invoke(Win().tree_design, 10, 10);
      })
      .Answer(forms::vbNo, "Remove Design Module 'CUSTMAS' from the project?")
      .Check([&] { EXPECT_TRUE(Win().tree_design.Exists("MTAB#CUSTMAS")); })
      .Do("drag CUSTMAS to the trash", [] { DragNode(Win().tree_design, "MTAB#CUSTMAS", Win().com_trash)(); })
      .Answer(forms::vbYes, "Remove Design Module 'CUSTMAS' from the project?")
      .Check([&] {
        auto& w = Win();
        const Rows vbp = FileLines(Proj("DEMOM.VBP"));
        for (const std::string& l : vbp) EXPECT_EQ(l.find("CUSTMAS"), std::string::npos) << l;
        EXPECT_NE(std::find(vbp.begin(), vbp.end(), "Form=..\\SRC\\CUSTLSTB.FRM"), vbp.end());
        for (const std::string& l : FileLines(Proj("DEMOM.FRM"))) EXPECT_EQ(l.find("custmas_item"), std::string::npos) << l;
        EXPECT_EQ(w.ModuleInfo("CUSTMAS"), nullptr);
        EXPECT_TRUE(w.ConnArray().empty());
        EXPECT_FALSE(w.tree_design.Exists("MTAB#CUSTMAS"));
        for (int i = 1; i <= w.tree_project.Count(); ++i)
          EXPECT_EQ(w.tree_project.Item(i).Key().find("#CUSTMAS#"), std::string::npos);
        EXPECT_EQ(w.tree2_project.Count(), 0);
        EXPECT_EQ(appservices::gVsCurrModule, "");
        // Nothing reaches CUSTLST from the menu any more.
        EXPECT_EQ(w.tree_design.Item("STAB#CUSTLST").Image, "MOD_STANDALONE");
      })
      // A refresh from the files agrees with what the removal left.
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"))
      .Check([&] {
        EXPECT_FALSE(Win().tree_design.Exists("MTAB#CUSTMAS"));
        EXPECT_EQ(Win().tree_design.Item("STAB#CUSTLST").Image, "MOD_STANDALONE");
      })
      // CUSTMAS, outside the project now, names CUSTLST as its server:
      // that does not hold CUSTLST back. Delete Design Module has asked
      // already: no question, and the next removal asks again.
      .Do("CUSTMAS uses CUSTLST as server",
          [&] { Query("UPDATE qvd_screen_general SET select_column = 'CUSTLST' WHERE module_name = 'CUSTMAS'"); })
      .Do("select CUSTLST", [] {
        Win().tree_design.SetSelectedItem(&Win().tree_design.Item("STAB#CUSTLST"));
        Win().AskRemoveModule = false;
        Win().PopupAction("REM_MODULE");
      })
      .Check([&] {
        EXPECT_FALSE(Win().tree_design.Exists("STAB#CUSTLST"));
        EXPECT_TRUE(Win().AskRemoveModule);
        for (const std::string& l : FileLines(Proj("DEMOM.VBP"))) EXPECT_EQ(l.find("CUSTLST"), std::string::npos) << l;
      });
  Start(user);
}

// The server check reads the design database page by page, 50 rows at a
// time: a project module that names the module as its server in the 56th
// row still holds it back, and 55 modules outside the project do not.
TEST_F(DesignActionsTest, TheServerCheckReadsEveryPageOfReferences) {
  forms::ScriptedUser user{forms::kManualClock};
  Demo(user)
      .Do("55 outside modules, then one of the project, use CUSTMAS as server", [&] {
        for (int i = 1; i <= 55; ++i) {
          const std::string name = "XSRV" + std::to_string(100 + i);
          Query("INSERT INTO qvd_screen_general (module_name, pc_shortname, select_column) VALUES ('" + name + "', '" +
                name + "', 'CUSTMAS')");
        }
        // Another row that names the project's CUSTLST, read after the others.
        Query("INSERT INTO qvd_screen_general (module_name, pc_shortname, select_column) VALUES ('XSRV999', "
              "'CUSTLST', 'CUSTMAS')");
        Query("UPDATE qvd_screen_general SET select_column = '' WHERE module_name = 'CUSTLST'");
      })
      .Do("drag CUSTMAS to the trash", [] { DragNode(Win().tree_design, "MTAB#CUSTMAS", Win().com_trash)(); })
      .Answer(forms::vbOK, "Design Module 'CUSTLST' is referencing this module as Server object. Can not be removed.")
      .Check([] { EXPECT_TRUE(Win().tree_design.Exists("MTAB#CUSTMAS")); })
      .Do("the row of the project module goes", [&] {
        Query("DELETE FROM qvd_screen_general WHERE module_name = 'XSRV999'");
      })
      .Do("drag CUSTMAS to the trash", [] { DragNode(Win().tree_design, "MTAB#CUSTMAS", Win().com_trash)(); })
      .Answer(forms::vbNo, "Remove Design Module 'CUSTMAS' from the project?");
  Start(user);
}

// A failed removal leaves the module in the project: a menu module whose
// menu item cannot be taken out of the main form file stays a menu module;
// one whose menu item went but whose project file edit failed is a menu
// module no more. Each failure shows one message.
TEST_F(DesignActionsTest, AFailedRemovalKeepsTheModuleAndSaysWhetherItIsStillAMenuItem) {
  auto& procs = gExplorerProcedures;
  const auto kept = procs.remove_module_from_project;
  std::string form_file;
  forms::ScriptedUser user{forms::kManualClock};
  Demo(user)
      .Check([] { ASSERT_EQ(Win().ModuleInfo("CUSTMAS")->menu, "True"); })
      .Do("the menu item goes from the main form file behind the manager's back", [&] {
        form_file = Read(Proj("DEMOM.FRM"));
        Rows lines = FileLines(Proj("DEMOM.FRM"));
        for (std::string& l : lines)
          if (l.find("Begin VB.Menu custmas_item") != std::string::npos) l = "      Begin VB.Menu custmas_gone";
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        Write(Proj("DEMOM.FRM"), text);
      })
      .Do("drag CUSTMAS to the trash", [] { DragNode(Win().tree_design, "MTAB#CUSTMAS", Win().com_trash)(); })
      .Answer(forms::vbYes, "Remove Design Module 'CUSTMAS' from the project?")
      .Answer(forms::vbOK, "Error while removing module as menu item in the project MDIForm.")
      .Check([] {
        ASSERT_NE(Win().ModuleInfo("CUSTMAS"), nullptr);
        EXPECT_EQ(Win().ModuleInfo("CUSTMAS")->menu, "True");
        EXPECT_TRUE(Win().tree_design.Exists("MTAB#CUSTMAS"));
        EXPECT_TRUE(Win().tree_project.Exists("#CUSTMAS#"));
      })
      .Do("the menu item back; the project file cannot be edited", [&] {
        Write(Proj("DEMOM.FRM"), form_file);
        procs.remove_module_from_project = [](const std::string&, const std::string&, int& status,
                                              std::string& message) {
          status = 5;
          message = "The project file cannot be written.";
        };
      })
      .Do("drag CUSTMAS to the trash", [] { DragNode(Win().tree_design, "MTAB#CUSTMAS", Win().com_trash)(); })
      .Answer(forms::vbYes, "Remove Design Module 'CUSTMAS' from the project?")
      .Answer(forms::vbOK, "The project file cannot be written.")
      .Check([&] {
        procs.remove_module_from_project = kept;
        ASSERT_NE(Win().ModuleInfo("CUSTMAS"), nullptr);
        EXPECT_EQ(Win().ModuleInfo("CUSTMAS")->menu, "False");
        EXPECT_TRUE(Win().tree_design.Exists("MTAB#CUSTMAS"));
        for (const std::string& l : FileLines(Proj("DEMOM.FRM"))) EXPECT_EQ(l.find("custmas_item"), std::string::npos) << l;
      });
  Start(user);
  procs.remove_module_from_project = kept;
}

// The trees that take no drop answer a drag over them: the tree's own drag
// shows its icon over the dragged node and "no drop" elsewhere, a drag from
// a tree they refuse shows "no drop", and the others only clear the status
// line. Either way the status text of the drag's start comes back.
TEST_F(DesignActionsTest, TreesThatTakeNoDropShowWhetherADragCouldEndThere) {
  struct Case {
    const char* from;
    const char* node;
    const char* icon;  // of the drag
    const char* over;
    const char* over_node;  // "" is below the nodes
    const char* answer;     // "own", "no drop" or "cleared"
  };
  const Case cases[] = {
      {"tree_avail_proj", "Av Projects#ClientAndServer#DEMO", "PROJ_DRAG", "tree_avail_proj",
       "Av Projects#ClientAndServer#DEMO", "own"},
      {"tree_avail_proj", "Av Projects#ClientAndServer#DEMO", "PROJ_DRAG", "tree_avail_proj", "Available Projects",
       "no drop"},
      {"tree_avail_proj", "Av Projects#ClientAndServer#DEMO", "PROJ_DRAG", "tree_avail_proj", "", "no drop"},
      {"tree_project", "#CUSTMAS#", "MENU_DRAG", "tree_avail_proj", "", "no drop"},
      {"tree_design", "MTAB#CUSTMAS", "MODULE_DRAG", "tree_avail_proj", "", "cleared"},
      {"tree_design", "MTAB#CUSTMAS", "MODULE_DRAG", "tree_design", "MTAB#CUSTMAS", "own"},
      {"tree_design", "MTAB#CUSTMAS", "MODULE_DRAG", "tree_design", "STAB#CUSTLST", "no drop"},
      {"tree_project", "#CUSTMAS#", "MENU_DRAG", "tree_design", "", "no drop"},
      {"tree_avail_proj", "Av Projects#ClientAndServer#DEMO", "PROJ_DRAG", "tree_design", "", "no drop"},
      {"tree_design", "MTAB#CUSTMAS", "MODULE_DRAG", "tree2_project", "", "no drop"},
      {"tree_project", "#CUSTMAS#", "MENU_DRAG", "tree2_project", "", "no drop"},
      {"tree_avail_proj", "Av Projects#ClientAndServer#DEMO", "PROJ_DRAG", "tree2_project", "", "no drop"},
  };
  auto tree = [](const std::string& name) -> forms::TreeView& {
    auto& w = Win();
    return name == "tree_avail_proj" ? w.tree_avail_proj
           : name == "tree_design"   ? w.tree_design
           : name == "tree_project"  ? w.tree_project
                                     : w.tree2_project;
  };
  forms::ScriptedUser user{forms::kManualClock};
  Demo(user);
  for (const Case& c : cases) {
    const std::string what = std::string(c.from) + " " + c.node + " over " + c.over + " " + c.over_node;
    user.Do("drag " + what, [&tree, c] {
          auto& w = Win();
          forms::TreeView& from = tree(c.from);
          forms::TreeView& over = tree(c.over);
          if (&from == &w.tree_avail_proj) w.tab_design_tviews.Select(1);
          if (&from == &w.tree_design) w.tab_design_tviews.Select(2);
          const auto [x, y] = PointOf(from, c.node);
          from.UserPress(forms::vbLeftButton, 0, x, y);
          w.nav_status.SimpleText = "before the drag";
          from.MouseMove.Invoke(forms::vbLeftButton, 0, x, y);
          if (forms::DragSource() != &from) throw forms::ScriptFailure("no drag");
          w.nav_status.SimpleText = "shown while dragging";
          from.DragIcon = nullptr;
          if (std::string(c.answer) == "cleared") from.DragIcon = w.imgl_design_tviews.Get(c.icon);
          forms::Twips ox = 10, oy = Below(over);
          if (*c.over_node) std::tie(ox, oy) = PointOf(over, c.over_node);
          over.DragOver.Invoke(from, ox, oy, forms::vbOver);
        })
        .Check([&tree, c, what] {
          auto& w = Win();
          const forms::TreeView& from = tree(c.from);
          const std::string answer = c.answer;
          if (answer == "own") {
            EXPECT_EQ(from.DragIcon, w.imgl_design_tviews.Get(c.icon)) << what;
            EXPECT_EQ(w.nav_status.SimpleText, "shown while dragging") << what;
          } else if (answer == "no drop") {
            EXPECT_EQ(from.DragIcon, w.img_no_drop.Picture) << what;
            EXPECT_EQ(w.nav_status.SimpleText, "before the drag") << what;
          } else {
            EXPECT_EQ(from.DragIcon, w.imgl_design_tviews.Get(c.icon)) << what;
            EXPECT_EQ(w.nav_status.SimpleText, "") << what;
          }
        })
        .Do("drop it where it was", [&tree, c] {
          forms::TreeView& from = tree(c.from);
          from.Drag(forms::vbEndDrag);
          Win().tree_design.DragDrop.Invoke(from, 0, Below(Win().tree_design));
        })
        .Check([what] {
          EXPECT_FALSE(Win().com_trash.Enabled()) << what;
          EXPECT_EQ(Win().nav_status.SimpleText, "") << what;
        });
  }
  Start(user);
}

// A drag that ended where no drop handler clears its flag (on the
// generation options' frame) keeps from starting a drag only the trees that
// count that drag as under way: the available projects wait for a drag of
// their own, of the details or of the menu tree, the design tree also for
// one of the available projects.
TEST_F(DesignActionsTest, ADragLeftFlaggedStopsOnlyTheTreesThatWaitForIt) {
  struct Case {
    const char* first;  // the tree the flagged drag came from, and its node
    const char* first_node;
    const char* then;  // the tree a left-button move goes over next
    const char* then_node;
    bool starts;
  };
  const Case cases[] = {
      {"tree_design", "MTAB#CUSTMAS", "tree_avail_proj", "Av Projects#ClientAndServer#DEMO", true},
      {"tree_avail_proj", "Av Projects#ClientAndServer#DEMO", "tree_design", "MTAB#CUSTMAS", false},
      {"tree_project", "#CUSTMAS#", "tree_avail_proj", "Av Projects#ClientAndServer#DEMO", false},
      {"tree_project", "#CUSTMAS#", "tree_design", "MTAB#CUSTMAS", false},
      {"tree_design", "MTAB#CUSTMAS", "tree_design", "STAB#CUSTLST", false},
  };
  auto tree = [](const std::string& name) -> forms::TreeView& {
    auto& w = Win();
    return name == "tree_avail_proj" ? w.tree_avail_proj
           : name == "tree_design"   ? w.tree_design
                                     : w.tree_project;
  };
  auto start = [&tree](const char* name, const char* node) {
    auto& w = Win();
    forms::TreeView& from = tree(name);
    if (&from == &w.tree_avail_proj) w.tab_design_tviews.Select(1);
    if (&from == &w.tree_design) w.tab_design_tviews.Select(2);
    const auto [x, y] = PointOf(from, node);
    from.UserPress(forms::vbLeftButton, 0, x, y);
    from.MouseMove.Invoke(forms::vbLeftButton, 0, x, y);
    return forms::DragSource() == &from;
  };
  forms::ScriptedUser user{forms::kManualClock};
  Demo(user);
  for (const Case& c : cases) {
    const std::string what = std::string(c.first) + " then " + c.then;
    user.Do("flagged drag " + what, [&, c] {
          if (!start(c.first, c.first_node)) throw forms::ScriptFailure("no first drag");
          tree(c.first).Drag(forms::vbEndDrag);
          Win().frame_generate.DragDrop.Invoke(tree(c.first), 10, 10);
        })
        .Check([&, c, what] { EXPECT_EQ(start(c.then, c.then_node), c.starts) << what; })
        .Do("end every drag", [&, c] {
          if (forms::DragSource()) forms::DragSource()->Drag(forms::vbEndDrag);
          tree(c.then).MouseMove.Invoke(0, 0, 0, 0);
        });
  }
  Start(user);
}

// A module dropped on the trash comes back through the design tree's Add
// node: the Add Existing Design Module wizard offers it again, puts it in
// the project file and the application menu, and the manager shows it as
// before the removal.
TEST_F(DesignActionsTest, AModuleRemovedThroughTheTrashIsAddedBackToTheProject) {
  forms::ScriptedUser user{forms::kManualClock};
  Rows design_before, project_before, vbp_before;
  Demo(user)
      .Check([&] {
        ASSERT_TRUE(Win().tree_project.Exists("#CUSTMAS#"));
        design_before = Tree(Win().tree_design);
        project_before = Tree(Win().tree_project);
        vbp_before = FileLines(Proj("DEMOM.VBP"));
      })
      .Do("drag CUSTMAS to the trash", [] { DragNode(Win().tree_design, "MTAB#CUSTMAS", Win().com_trash)(); })
      .Answer(forms::vbYes, "Remove Design Module 'CUSTMAS' from the project?")
      .Check([&] {
        auto& w = Win();
        EXPECT_FALSE(w.tree_design.Exists("MTAB#CUSTMAS"));
        EXPECT_FALSE(w.tree_project.Exists("#CUSTMAS#"));
        Rows vbp = vbp_before;
        vbp.erase(std::remove(vbp.begin(), vbp.end(), "Form=..\\SRC\\CUSTMASB.FRM"), vbp.end());
        EXPECT_EQ(FileLines(Proj("DEMOM.VBP")), vbp);
      })
      .DblClickNode(Win().tree_design, "DM Modules#Add")
      .Check([] {
        ASSERT_EQ(forms::ActiveForm()->name(), "addmod_wizard");
        auto& list = static_cast<forms::ComboBox&>(forms::ActiveForm()->Ctl("des_module"));
        Rows offered;
        for (int i = 0; i < list.ListCount(); ++i) offered.push_back(list.List(i));
        EXPECT_NE(std::find(offered.begin(), offered.end(), "CUSTMAS, Customer maintenance, MTAB, Basetable CUSTOMER"),
                  offered.end());
        for (const std::string& o : offered) EXPECT_NE(o.rfind("CUSTLST,", 0), 0u) << o;
      })
      .Do("choose CUSTMAS", [] {
        auto& list = static_cast<forms::ComboBox&>(forms::ActiveForm()->Ctl("des_module"));
        for (int i = 0; i < list.ListCount(); ++i)
          if (list.List(i).rfind("CUSTMAS,", 0) == 0) list.UserChoose(i);
      })
      .Do("OK", ClickOn("addmod_wizard", "com_ok"))
      .Check([&] {
        auto& w = Win();
        EXPECT_NE(forms::ActiveForm()->name(), "addmod_wizard");
        const Rows vbp = FileLines(Proj("DEMOM.VBP"));
        EXPECT_EQ(std::count_if(vbp.begin(), vbp.end(),
                                [](const std::string& l) { return l.find("CUSTMASB.FRM") != std::string::npos; }),
                  1);
        const Rows frm = FileLines(Proj("DEMOM.FRM"));
        EXPECT_NE(std::find(frm.begin(), frm.end(), "Private Sub custmas_item_Click ()"), frm.end());
        // Every design-tree node is back as it was.
        EXPECT_EQ(Tree(w.tree_design), design_before);
        EXPECT_EQ(Tree(w.tree_project), project_before);
        ASSERT_NE(w.ModuleInfo("CUSTMAS"), nullptr);
        EXPECT_EQ(w.ModuleInfo("CUSTMAS")->menu, "True");
        EXPECT_FALSE(w.ConnArray().empty());
        // Its code exists: the generation status is on offer, not a new
        // generation.
        EXPECT_TRUE(w.opt_sourcecode.Value());
        EXPECT_TRUE(w.com_gen_status.Enabled());
        EXPECT_FALSE(w.com_generate.Enabled());
      });
  Start(user);
}

// The design tree's double click on a server package of a client-only
// project opens the Server Package Datasource window on the package's data
// source. Cancel changes nothing; a new data source goes into the node, the
// object array and the package line of the main form file, which never
// holds the user name or the password, and a refresh reads it back.
TEST_F(DesignActionsTest, AServerPackagesDataSourceIsChangedFromTheDesignTree) {
  forms::ScriptedUser user{forms::kManualClock};
  Rows frm_before;
  auto source = []() -> forms::ComboBox& {
    return static_cast<forms::ComboBox&>(forms::ActiveForm()->Ctl("data_source"));
  };
  ClientWithPackage(user, "")
      .Do("the package's project", [&] {
        Write(Proj("SRVPKGM.FRM"), "   ProjectType = \"ServerOnly\"\r\n   ProjDescr = \"Order package\"\r\n");
        frm_before = FileLines(Proj("CLIM.FRM"));
      })
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"))
      .Check([] { EXPECT_EQ(Win().tree_design.Item("ServerProjects#SRVPKG").Text, "SRVPKG, PKGDSN"); })
      .ToggleNode(Win().tree_design, "ServerProjects")
      .DblClickNode(Win().tree_design, "ServerProjects#SRVPKG")
      .Check([&] {
        ASSERT_EQ(forms::ActiveForm()->name(), "sproj_dsource");
        EXPECT_EQ(static_cast<forms::Label&>(forms::ActiveForm()->Ctl("t_serv_proj")).Caption, "SRVPKG");
        EXPECT_EQ(static_cast<forms::Label&>(forms::ActiveForm()->Ctl("t_proj_descr")).Caption, "Order package");
        EXPECT_EQ(source().Text(), "PKGDSN");
        EXPECT_FALSE(forms::ActiveForm()->Ctl("username").Visible());
      })
      .Do("other source, then Cancel", [&] { source().SetText("otherdsn"); })
      .Do("Cancel", ClickOn("sproj_dsource", "com_cancel"))
      .Check([&] {
        auto& w = Win();
        EXPECT_EQ(FileLines(Proj("CLIM.FRM")), frm_before);
        EXPECT_EQ(w.tree_design.Item("ServerProjects#SRVPKG").Text, "SRVPKG, PKGDSN");
        EXPECT_EQ(w.ComObjects()[0].datasource, "PKGDSN");
        EXPECT_EQ(w.tree_design.SelectedItem(), &w.tree_design.Item("ServerProjects#SRVPKG"));
      })
      // OK on the same data source changes nothing either.
      .DblClickNode(Win().tree_design, "ServerProjects#SRVPKG")
      .Do("same source", [&] { source().SetText("PKGDSN"); })
      .Do("OK", ClickOn("sproj_dsource", "com_ok"))
      .Answer(forms::vbYes, "Datasource is neither a legal mdb file path nor a ODBC datasource from the list.\r\n"
                            "Do you want to use the entered value ?")
      .Check([&] { EXPECT_EQ(FileLines(Proj("CLIM.FRM")), frm_before); })
      .DblClickNode(Win().tree_design, "ServerProjects#SRVPKG")
      .Do("new source", [&] { source().SetText("newdsn"); })
      .Do("OK", ClickOn("sproj_dsource", "com_ok"))
      .Answer(forms::vbYes, "Datasource is neither a legal mdb file path nor a ODBC datasource from the list.\r\n"
                            "Do you want to use the entered value ?")
      .Check([&] {
        auto& w = Win();
        Rows expected = frm_before;
        auto at = std::find(expected.begin(), expected.end(),
                            "       Call AddServerProject(\"SRVPKG\", \"PKGDSN\", gVsUsername, gVsPassword)");
        ASSERT_NE(at, expected.end());
        *at = "       Call AddServerProject(\"SRVPKG\", \"NEWDSN\", gVsUsername, gVsPassword)";
        EXPECT_EQ(FileLines(Proj("CLIM.FRM")), expected);
        EXPECT_EQ(w.tree_design.Item("ServerProjects#SRVPKG").Text, "SRVPKG, NEWDSN");
        ASSERT_EQ(w.ComObjects().size(), 1u);
        EXPECT_EQ(w.ComObjects()[0].datasource, "NEWDSN");
        EXPECT_EQ(w.tree_design.SelectedItem(), &w.tree_design.Item("ServerProjects#SRVPKG"));
      })
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"))
      .Check([] {
        EXPECT_EQ(Win().tree_design.Item("ServerProjects#SRVPKG").Text, "SRVPKG, NEWDSN");
        EXPECT_EQ(Win().ComObjects()[0].datasource, "NEWDSN");
      });
  Start(user);
}

// In a web client the window also carries the package's database user and
// password: a new user name alone leaves the main form file as it was and
// reaches the server connection constants of the web layout file of the
// module that uses the package's object (the password line stays empty).
TEST_F(DesignActionsTest, AWebClientPackagesUserReachesTheLayoutFilesOnly) {
  forms::ScriptedUser user{forms::kManualClock};
  Rows frm_before;
  auto modules_dir = [] {
    const std::string dir = project_files::Directories().modules;
    return platform::ResolvePathNoCase(platform::IsWindowsStylePath(dir) ? platform::FromWindowsPath(dir)
                                                                         : fs::path(dir));
  };
  auto alx = [&] { return modules_dir() / "CUSTMASL.ALX"; };
  const Rows old_lines = {"Sub Window_OnLoad()",
                          "\tConst gCsServerProject = \"SRVPKG\"\t' Project name for Server COM object",
                          "\tConst gCsDataSource = \"OLDDS\"\t' Datasource",
                          "\tConst gCsUsername = \"OLDUSER\"\t' Username",
                          "\tConst gCsPassword = \"\"\t' Password", "End Sub"};
  auto text = [](forms::Control& c) { return static_cast<forms::TextBox&>(c).Text(); };
  StartSteps(user);
  NewProject(user, "WEB", "Web client", "opt_vbs", "opt_clientonly")
      .Do("a module with a layout file, its object in a package", [&] {
        Query("UPDATE qvd_screen_general SET first_panel = 'CO', print_form = 'CUST_SRV', select_column = '' "
              "WHERE module_name = 'CUSTMAS'");
        AppendLines(Proj("WEBM.VBP"), {"Form=..\\SRC\\CUSTMASB.FRM"});
        InsertBefore(Proj("WEBM.FRM"), "'(* _..ZServerProject_SET_ *)",
                     {"       Call AddServerProject(\"SRVPKG\", \"PKGDSN\", gVsUsername, gVsPassword)",
                      "       gVcOLEServerObjects.Add Item:=\"SRVPKG\", Key:=\"CUSTxSRVDBEntity\""});
        frm_before = FileLines(Proj("WEBM.FRM"));
        fs::create_directories(modules_dir());
        std::string lines;
        for (const std::string& l : old_lines) lines += l + "\r\n";
        Write(alx(), lines);
      })
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"))
      // The package's user name is the one of the module's layout file.
      .Check([] {
        ASSERT_EQ(Win().ComObjects().size(), 1u);
        EXPECT_EQ(Win().ComObjects()[0].username, "OLDUSER");
      })
      .ToggleNode(Win().tree_design, "ServerProjects")
      .DblClickNode(Win().tree_design, "ServerProjects#SRVPKG")
      .Check([&] {
        forms::Form& w = *forms::ActiveForm();
        ASSERT_EQ(w.name(), "sproj_dsource");
        EXPECT_TRUE(w.Ctl("username").Visible());
        ASSERT_EQ(Win().ComObjects().size(), 1u);
        EXPECT_EQ(text(w.Ctl("username")), Win().ComObjects()[0].username);
        EXPECT_EQ(static_cast<forms::ComboBox&>(w.Ctl("data_source")).Text(), "PKGDSN");
      })
      .Do("new user", [&] {
        static_cast<forms::ComboBox&>(forms::ActiveForm()->Ctl("data_source")).SetText("PKGDSN");
        static_cast<forms::TextBox&>(forms::ActiveForm()->Ctl("username")).SetText("webuser");
        static_cast<forms::TextBox&>(forms::ActiveForm()->Ctl("password")).SetText("webpw");
      })
      .Do("OK", ClickOn("sproj_dsource", "com_ok"))
      .Answer(forms::vbYes, "Datasource is neither a legal mdb file path nor a ODBC datasource from the list.\r\n"
                            "Do you want to use the entered value ?")
      .Check([&] {
        EXPECT_EQ(FileLines(Proj("WEBM.FRM")), frm_before);
        const ComObjectRow& row = Win().ComObjects()[0];
        EXPECT_EQ(row.datasource, "PKGDSN");
        EXPECT_EQ(row.username, "webuser");
        EXPECT_EQ(row.password, "webpw");
        Rows want = old_lines;
        want[2] = "\tConst gCsDataSource = \"PKGDSN\"\t' Datasource";
        want[3] = "\tConst gCsUsername = \"webuser\"\t' Username";
        EXPECT_EQ(FileLines(alx()), want);
      })
      // The window opens on the user name it was given last time.
      .DblClickNode(Win().tree_design, "ServerProjects#SRVPKG")
      .Check([&] { EXPECT_EQ(text(forms::ActiveForm()->Ctl("username")), "webuser"); })
      .Do("Cancel", ClickOn("sproj_dsource", "com_cancel"));
  Start(user);
}

// The parts of a module deleted from the details tree: an own message, a
// default message that cannot go, a connection whose command button goes
// with it, and a selection criterion with its parameters.
TEST_F(DesignActionsTest, PartsOfADesignModuleAreDeletedFromTheDetailsTree) {
  forms::ScriptedUser user{forms::kManualClock};
  auto& popups = mainwindow::popup_menu_form();
  auto pick_delete = [&](std::string key) {
    return [key, &popups] {
      Win().tree2_project.UserClickNode(key);
      Win().PopupMenu(popups.M("projdmdet_popup_menu"));
    };
  };
  std::string default_nr;
  Demo(user)
      .Do("click CUSTMAS", [] {
        Win().tree_design.UserToggleNode("MTAB#");
        Win().tree_design.UserClickNode("MTAB#CUSTMAS");
        Win().tree2_project.UserToggleNode("MTAB#CUSTMAS#Messages");
      })
      .Do("a default message", [&] {
        const Rows defaults = Query(
            "SELECT mess_nr FROM qvd_lang_message WHERE build_block = 'M_TAB' AND user_language = 'ENG' AND mess_nr "
            "<> '05' ORDER BY mess_nr");
        if (defaults.empty()) throw forms::ScriptFailure("no default message");
        default_nr = defaults[0];
        pick_delete("MTAB#CUSTMAS#Messages#" + default_nr)();
      })
      .ChoosePopup(popups.M("projdmdet_popup_del_item"))
      .AnswerStartingWith(forms::vbYes, "Delete the Message '")
      .AnswerStartingWith(forms::vbOK, "Message '")
      .Check([&] {
        EXPECT_TRUE(Win().tree2_project.Exists("MTAB#CUSTMAS#Messages#" + default_nr));
        EXPECT_EQ(Query("SELECT mess_nr FROM qvd_screen_messages WHERE module_name = 'CUSTMAS'"), Rows{"05"});
        EXPECT_TRUE(Win().tree_generate.Item("Code Generation Request").Children().empty());
      })
      .Do("message 05", pick_delete("MTAB#CUSTMAS#Messages#05"))
      .ChoosePopup(popups.M("projdmdet_popup_del_item"))
      .Answer(forms::vbYes, "Delete the Message '05' from Design Module 'CUSTMAS' ?")
      .Check([&] {
        EXPECT_TRUE(Query("SELECT mess_nr FROM qvd_screen_messages WHERE module_name = 'CUSTMAS'").empty());
        EXPECT_FALSE(Win().tree2_project.Exists("MTAB#CUSTMAS#Messages#05"));
        EXPECT_EQ(Children(Win().tree_generate, "Code Generation Request"), Rows{"CUSTMAS"});
      })
      // The connection: its data goes first; button 1 calls CUSTLST.
      .Do("no connection data", [&] {
        Query("DELETE FROM qvd_screen_deli_data WHERE calling_module = 'CUSTMAS'");
        Query("DELETE FROM qvd_screen_retu_data WHERE calling_module = 'CUSTMAS'");
        Query("UPDATE qvd_screen_fldpan SET prog_func_1 = 'Y', prog_func_2 = 'Y' WHERE module_name = 'CUSTMAS'");
      })
      .Do("select the connection", [] {
        Win().tree_project.UserToggleNode("VBMENU_DEMO_app");
        Win().tree_project.UserToggleNode("#CUSTMAS#");
        Win().tree_project.UserClickNode("#CUSTMAS#CUSTLST#");
      })
      .Menu(frame->M("project_menu"))
      .Menu(frame->M("prjdc_m_item"))
      .Answer(forms::vbYes, "Delete the connection from Design Module 'CUSTMAS' to Design Module 'CUSTLST' ?")
      .Answer(forms::vbYes,
              "Command Button 1 in module CUSTMAS is defined for the connection. Delete this Command Button as well ?")
      .Check([&] {
        EXPECT_TRUE(Query("SELECT module_to_call FROM qvd_screen_extsub WHERE module_name = 'CUSTMAS'").empty());
        EXPECT_TRUE(Query("SELECT prog_func_nr FROM qvd_screen_functions WHERE module_name = 'CUSTMAS'").empty());
        const Rows panels = Query("SELECT panel_name FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND "
                                  "panel_name LIKE 'WOLK_PC_DBOX_%'");
        ASSERT_FALSE(panels.empty());
        EXPECT_EQ(Query("SELECT prog_func_1 FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND panel_name LIKE "
                        "'WOLK_PC_DBOX_%' AND prog_func_1 = 'N'").size(),
                  panels.size());
        // The other buttons' flags stay.
        EXPECT_EQ(Query("SELECT prog_func_2 FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND prog_func_2 = "
                        "'N'"),
                  Rows{});
        EXPECT_FALSE(Win().tree_project.Exists("#CUSTMAS#CUSTLST#"));
        EXPECT_EQ(Children(Win().tree_generate, "Code Generation Request"), (Rows{"CUSTLST", "CUSTMAS"}));
        EXPECT_TRUE(Win().ConnArray().empty());
      })
      // The selection criterion 01 of CUSTLST and its two parameters.
      .Do("parameters", [&] {
        Query("DELETE FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr IN ('06', '15')");
        Query("INSERT INTO qvd_screen_subparam (module_name, param_nr, param_type, param_ret, param_length, "
              "description) VALUES ('CUSTLST', '06', 'C', 'Y', 30, 'last name')");
        Query("INSERT INTO qvd_screen_subparam (module_name, param_nr, param_type, param_ret, param_length, "
              "description) VALUES ('CUSTLST', '15', 'C', 'Y', 30, 'last name to')");
      })
      .Do("CUSTLST criteria", [] {
        Win().tree_design.UserToggleNode("STAB#");
        Win().tree_design.UserClickNode("STAB#CUSTLST");
        Win().tree2_project.UserToggleNode("STAB#CUSTLST#Selections");
        Win().tree2_project.UserClickNode("STAB#CUSTLST#Selections#01");
        int key = 46;
        Win().tree2_project.KeyDown.Invoke(key, 0);
      })
      .Answer(forms::vbYes, "Delete the Selection Criteria '01' from Design Module 'CUSTLST' ?")
      .Check([&] {
        EXPECT_TRUE(Query("SELECT select_nr FROM qvd_common_select WHERE module_name = 'CUSTLST'").empty());
        EXPECT_EQ(Query("SELECT param_type || param_ret || CAST(param_length AS VARCHAR(5)) || description FROM "
                        "qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr IN ('06', '15')"),
                  Rows{"AN0S-PAR, fixed keyvalue/select 1"});
        EXPECT_FALSE(Win().tree2_project.Exists("STAB#CUSTLST#Selections#01"));
      })
      // A form field is no part that the trash takes.
      .Do("a form field", [] {
        Win().tree2_project.UserToggleNode("STAB#CUSTLST#FormFields");
        const auto& kids = Win().tree2_project.Item("STAB#CUSTLST#FormFields").Children();
        if (kids.empty()) throw forms::ScriptFailure("no form field");
        Win().tree2_project.SetSelectedItem(kids.front());
        Win().PopupAction("DMDET_DELETE_ITEM");
      });
  Start(user);
}

// A new module made by the New Design Module wizard from the design tree
// stands in the trees at once, listed for generation, as a refresh from
// the files would show it.
TEST_F(DesignActionsTest, TheNewDesignModuleWizardIncludesItsModule) {
  forms::ScriptedUser user{forms::kManualClock};
  Rows design_nodes, project_nodes;
  auto wizard = [] { return dynamic_cast<wizards::NewModWizard*>(forms::ActiveForm()); };
  Demo(user)
      .Do("New Design Module", [] { Win().tree_design.UserDblClickNode("DM Modules#New"); })
      .Check([&] { ASSERT_NE(wizard(), nullptr); })
      .Do("next", [&] { wizard()->com_next_prop.UserClick(); })
      .Do("next", [&] { wizard()->com_next_define_form.UserClick(); })
      .Do("name", [&] { wizard()->module_name.SetFocus(); })
      .Type("RESNEW")
      .Do("title", [&] { wizard()->window_title.SetFocus(); })
      .Type("New reservations")
      .Do("description", [&] { wizard()->mod_descr.SetFocus(); })
      .Type("Reservations made today")
      .Do("finish", [&] { wizard()->com_finish.UserClick(); })
      .Check([&] {
        auto& w = Win();
        EXPECT_EQ(wizard(), nullptr);
        ASSERT_EQ(Db("module_name", "RESNEW"), "RESNEW");
        const ModuleRow* row = w.ModuleInfo("RESNEW");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->bblock, "MTAB");
        EXPECT_EQ(row->status, "MODULE");
        EXPECT_EQ(row->menu, "True");
        EXPECT_EQ(row->descr, "Reservations made today");
        EXPECT_EQ(row->table, Db("table_name", "RESNEW"));
        EXPECT_EQ(row->modal, "False");
        EXPECT_EQ(row->menu_key, "VBMENU_DEMO_app");
        EXPECT_EQ(w.tree_design.Item("MTAB#RESNEW").Image, "MODULE");
        EXPECT_EQ(w.tree_design.SelectedItem(), &w.tree_design.Item("MTAB#RESNEW"));
        EXPECT_EQ(w.frame_proj2_title.Caption, " Design Module RESNEW");
        const forms::Node& item = w.tree_project.Item("#RESNEW#");
        EXPECT_EQ(item.Parent()->Key(), "VBMENU_DEMO_app");
        EXPECT_EQ(item.Text, "RESNEW, Reservations made today");
        EXPECT_EQ(item.Image, "MENU");
        // "Do not start Code Generation now": listed for generation.
        EXPECT_EQ(Children(w.tree_generate, "Code Generation Request"), Rows{"RESNEW"});
        EXPECT_EQ(w.tree_generate.Item("RESNEW").SelectedImage, "MOD_SELECTED");
        design_nodes = Nodes(w.tree_design);
        project_nodes = Nodes(w.tree_project);
      })
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"))
      .Check([&] {
        EXPECT_EQ(Nodes(Win().tree_design), design_nodes);
        EXPECT_EQ(Nodes(Win().tree_project), project_nodes);
        // The Refresh button keeps the generation request.
        EXPECT_EQ(Children(Win().tree_generate, "Code Generation Request"), Rows{"RESNEW"});
      });
  Start(user);
}

// Code generation from the explorer: a menu module dragged to the
// generation tree with its call chain, then one of them generated by the
// real generator with Start Generation; Show Status reads its log and the
// module leaves the request.
class DesignGenerationTest : public DesignActionsTest {
 protected:
  DesignGenerationTest()
      : runtime_env_("XDG_RUNTIME_DIR", runtime_.path().string()),
        launch_env_("PRAVIK_LAUNCH_LOG", (runtime_.path() / "launch.log").string()) {}
  void SetUp() override {
    DesignActionsTest::SetUp();
    if (HasFatalFailure()) return;
    project_files::ResetPrjProgress();
    platform::shell::ClearLaunchRecord();
    fs::create_symlink(TELMIR_PATH, root / "BIN" / "telmir");
  }
  void TearDown() override {
    WaitForGenerator();
    project_files::ResetPrjProgress();
    DesignActionsTest::TearDown();
  }
  static fs::path Native(const std::string& windows_path) {
    return platform::ResolvePathNoCase(platform::FromWindowsPath(windows_path));
  }
  static void WaitForGenerator() { project_files::testing::WaitForGenerator(); }
  platform::testing::TempDir runtime_;
  platform::testing::ScopedEnv runtime_env_;
  platform::testing::ScopedEnv launch_env_;
};

TEST_F(DesignGenerationTest, AModuleDraggedToCodeGenerationIsGeneratedWithStartGeneration) {
  forms::ScriptedUser user{forms::kManualClock};
  Demo(user)
      .Do("modules directory", [] { fs::create_directories(Native(mainwindow::gVsModulesDirectory)); })
      .Do("Code Gen. tab", [] { Win().tab_design_tviews.Select(3); })
      .Do("drag CUSTMAS to the generation tree", [] {
        Win().tree_project.UserToggleNode("VBMENU_DEMO_app");
        DragNode(Win().tree_project, "#CUSTMAS#", Win().tree_generate, 100, Below(Win().tree_generate))();
      })
      .Answer(forms::vbYes,
              "Code Generation requested for Menu Module 'CUSTMAS'. Include also all connected Design Module(s) in "
              "the call chain ?")
      .Check([] {
        EXPECT_EQ(Children(Win().tree_generate, "Code Generation Request"), (Rows{"CUSTLST", "CUSTMAS"}));
        EXPECT_FALSE(Win().com_trash.Enabled());
      })
      // The Project Explorer's Add to Code Generation on a module already listed.
      .Do("select CUSTLST", [] { Win().tree_project.SetSelectedItem(&Win().tree_project.Item("#CUSTMAS#CUSTLST#")); })
      .Menu(frame->M("project_menu"))
      .Menu(frame->M("prjadg_m_item"))
      .Answer(forms::vbOK, "The Design Module 'CUSTLST' is already requested for Code Generation.")
      .Do("click CUSTMAS", [] { Win().tree_generate.UserClickNode("CUSTMAS"); })
      .Check([] { EXPECT_TRUE(Win().com_generate.Enabled()); })
      .Click(Win().com_generate)
      .Answer(forms::vbYes, "Start code generation for the selected Design Module(s) ?")
      .Check([&] {
        auto& w = Win();
        const fs::path request = Native(mainwindow::gVsModulesDirectory) / "DEMOC.GEN";
        EXPECT_EQ(Read(request),
                  "#|#MODULE=CUSTMAS\r\n#|#DATASET=" + design::gVsDataset + "\r\n#|#DATASOURCE=" +
                      design::gVsDataSource + "\r\n#|#DATABASE=\r\n#|#USERNAME=" + design::gVsDbUser +
                      "\r\n#|#USERLANGUAGE=ENG\r\n#|#GENMODE=OLD\r\n#|#TEMPLATEDIRECTORY=" +
                      mainwindow::gVsProjectTemplateDirectory + "\\BBLOCK\r\n#|#SERVERSRC=" +
                      mainwindow::gVsServerDirectory +
                      "\r\n#|#SERVERENV=\r\n#|#TEMPLATEVERSION=VB432\r\n#|#TGRPSUFFIX=T\r\n#|#PGRPSUFFIX=P\r\n"
                      "#|#PROJECTTYPE=ClientAndServer\r\n");
        EXPECT_EQ(w.tree_generate.Item("CUSTMAS").Image, "MOD_GENERATING");
        EXPECT_EQ(w.tree_generate.Item("CUSTLST").Image, "MODULE");
        EXPECT_FALSE(w.com_generate.Enabled());
        EXPECT_TRUE(w.com_gen_status.Enabled());
        ASSERT_EQ(platform::shell::LaunchRecord().size(), 1u);
        EXPECT_EQ(platform::shell::LaunchRecord()[0].executable, root / "BIN" / "telmir");
      })
      .Do("the generator ends", [] { WaitForGenerator(); })
      .Check([] {
        EXPECT_NE(Read(Native(mainwindow::gVsModulesDirectory) / "custmasC.LOG").find("Design DB read and analyzed"),
                  std::string::npos);
      })
      .Menu(frame->M("project_menu"))
      .Menu(frame->M("prjsgs_m_item"))
      .Answer(forms::vbOK, "Code Generation finished successfully.")
      .Click(project_files::prj_progress().com_close)
      .Check([] {
        EXPECT_EQ(Children(Win().tree_generate, "Code Generation Request"), Rows{"CUSTLST"});
        EXPECT_FALSE(Win().com_gen_status.Enabled());
      });
  Start(user);
}

// The New Design Module wizard with "Generate Design Module immediately":
// an MTAB module on RESERVATION with columns on the main form and Tab1 and
// an STAB module on VEHICLE, each handed to the real generator at once,
// whose log says it read the new design.
TEST_F(DesignGenerationTest, NewDesignModulesAreGeneratedAtOnce) {
  // Notes the status text at each drawing of the wizard, from Finish on.
  struct DrawingUser : forms::ScriptedUser {
    DrawingUser() : ScriptedUser(forms::kManualClock) {}
    void DrawFormNow(const forms::Form& form) override {
      if (noting && form.name() == "newmod_wizard") drawn.push_back(design::StatusBarInfo());
    }
    bool noting = false;
    std::vector<std::string> drawn;
  } user;
  auto wizard = [] {
    auto* w = dynamic_cast<wizards::NewModWizard*>(forms::ActiveForm());
    if (!w) throw std::runtime_error("the wizard is not the active window");
    return w;
  };
  auto pick = [](forms::ListControl& list, const std::string& text) {
    for (int i = 0; i < list.ListCount(); ++i)
      if (list.List(i) == text) return list.SetListIndex(i);
    throw std::runtime_error(text + " is not listed");
  };
  auto log = [](const std::string& module) {
    return Read(Native(mainwindow::gVsModulesDirectory) / (module + "C.LOG"));
  };
  Demo(user)
      .Do("modules directory", [] { fs::create_directories(Native(mainwindow::gVsModulesDirectory)); })
      .Do("New Design Module", [] { Win().tree_design.UserDblClickNode("DM Modules#New"); })
      .Do("reservation", [&] { pick(wizard()->base_table, "reservation"); })
      .Do("next", [&] { wizard()->com_next_prop.UserClick(); })
      .Do("note in", [&] {
        pick(wizard()->lists.available_col, "_reservation.re_note");
        wizard()->lists.com_right_one.UserClick();
      })
      .Do("Tab1", [&] { wizard()->lists.tab_define_form.UserSelect(2); })
      .Type("Status")
      .Do("status in", [&] {
        pick(wizard()->lists.available_col, "_reservation.re_status_flag");
        wizard()->lists.com_right_one.UserClick();
      })
      .Do("next", [&] { wizard()->com_next_define_form.UserClick(); })
      .Do("name", [&] { wizard()->module_name.SetFocus(); })
      .Type("RESGEN")
      .Do("generate now", [&] { wizard()->opt_gen_novb.UserClick(); })
      .Do("finish", [&] {
        user.noting = true;
        wizard()->com_finish.UserClick();
      })
      .Answer(forms::vbOK,
              "The Design Module will now be generated.\r\nCode generation status can be obtained in 'Show "
              "Generation Status', available from the View menu.")
      .Do("the generator ends", [] { WaitForGenerator(); })
      .Check([&] {
        // The wizard is drawn anew before the module is written and again
        // after the generation message, before the generation starts.
        user.noting = false;
        ASSERT_GE(user.drawn.size(), 3u);
        EXPECT_NE(user.drawn[0], "Inserting Design Module in the Design Database...");
        EXPECT_EQ(user.drawn[1], "");
        EXPECT_EQ(user.drawn[2], "Starting Design Module code generation...");
        ASSERT_EQ(platform::shell::LaunchRecord().size(), 1u);
        EXPECT_EQ(platform::shell::LaunchRecord()[0].executable, root / "BIN" / "telmir");
        EXPECT_NE(log("resgen").find("Design DB read and analyzed"), std::string::npos) << log("resgen");
        EXPECT_EQ(log("resgen").rfind("Code Generation ok.", 0), 0u) << log("resgen");
      })
      .Do("New Design Module", [] { Win().tree_design.UserDblClickNode("DM Modules#New"); })
      .Do("stab", [&] { wizard()->opt_stab.UserClick(); })
      .Do("vehicle", [&] { pick(wizard()->base_table, "vehicle"); })
      .Do("next", [&] { wizard()->com_next_prop.UserClick(); })
      .Do("id in", [&] {
        pick(wizard()->lists.available_col, "_vehicle.vehicle_id");
        wizard()->lists.com_right_one.UserClick();
      })
      .Do("next", [&] { wizard()->com_next_define_form.UserClick(); })
      .Do("next", [&] { wizard()->com_next_selcrit.UserClick(); })
      .Do("name", [&] { wizard()->module_name.SetFocus(); })
      .Type("VEHGEN")
      .Do("generate now", [&] { wizard()->opt_gen_novb.UserClick(); })
      .Do("finish", [&] { wizard()->com_finish.UserClick(); })
      .AnswerStartingWith(forms::vbOK, "The Design Module will now be generated.")
      .Do("the generator ends", [] { WaitForGenerator(); })
      .Check([&] {
        EXPECT_EQ(platform::shell::LaunchRecord().size(), 2u);
        EXPECT_NE(log("vehgen").find("Design DB read and analyzed"), std::string::npos) << log("vehgen");
        EXPECT_EQ(log("vehgen").rfind("Code Generation ok.", 0), 0u) << log("vehgen");
        EXPECT_EQ(Db("build_block", "RESGEN"), "M_TAB");
        EXPECT_EQ(Db("build_block", "VEHGEN"), "S_TAB");
      });
  Start(user);
}

// The details tree: a click's hint, a double click's action by the node,
// a collapse that closes the open branches below, and the Delete key that
// takes only the parts the trash takes. The dispatcher's delivered and
// returned data words act on the selected connection.
TEST_F(DesignActionsTest, TheDetailsTreeAnswersClicksDoubleClicksAndKeys) {
  forms::ScriptedUser user{forms::kManualClock};
  Demo(user)
      .Do("click CUSTMAS", [] {
        Win().tree_design.UserToggleNode("MTAB#");
        Win().tree_design.UserClickNode("MTAB#CUSTMAS");
        Win().tree2_project.UserToggleNode("MTAB#CUSTMAS#Buttons");
        Win().tree2_project.UserClickNode("MTAB#CUSTMAS#Buttons#1");
      })
      .Check([] {
        EXPECT_EQ(Win().nav_status.SimpleText,
                  "Doubleclick to Edit Command Button '1' for Design Module 'CUSTMAS', or drag to the trashcan");
      })
      .Do("double click the button", [] { Win().tree2_project.UserDblClickNode("MTAB#CUSTMAS#Buttons#1"); })
      .Check([] {
        ASSERT_EQ(module_parts::cmdma_ms().mVoForms.size(), 1u);
        auto& f = static_cast<module_parts::CommandButtonForm&>(*module_parts::cmdma_ms().mVoForms[0]);
        EXPECT_EQ(f.bas__prog_func_nr.Text(), "1");
      })
      .Do("double click Properties", [] { Win().tree2_project.UserDblClickNode("MTAB#CUSTMAS#Properties"); })
      .Check([] {
        ASSERT_NE(forms::ActiveForm(), nullptr);
        EXPECT_EQ(forms::ActiveForm()->name(), "dm_prop");
      })
      .Do("cancel the properties", ClickOn("dm_prop", "com_cancel"))
      .Do("double click the root", [] { Win().tree2_project.UserDblClickNode("MTAB#"); })
      .Answer(forms::vbOK, "Nothing to expand.")
      // Collapsing the module closes its open branches.
      .Do("expand Messages", [] { Win().tree2_project.UserToggleNode("MTAB#CUSTMAS#Messages"); })
      .Do("collapse CUSTMAS", [] { Win().tree2_project.UserToggleNode("MTAB#CUSTMAS"); })
      .Check([] {
        auto& t = Win().tree2_project;
        EXPECT_FALSE(t.Item("MTAB#CUSTMAS").Expanded());
        EXPECT_FALSE(t.Item("MTAB#CUSTMAS#Messages").Expanded());
        EXPECT_FALSE(t.Item("MTAB#CUSTMAS#Buttons").Expanded());
        EXPECT_EQ(t.SelectedItem(), &t.Item("MTAB#CUSTMAS"));
        EXPECT_EQ(Win().nav_status.SimpleText, "Doubleclick to expand/collapse");
        // The root, selected, stays open.
        t.SetSelectedItem(&t.Item("MTAB#"));
        t.Item("MTAB#").SetExpanded(false);
        EXPECT_TRUE(t.Item("MTAB#").Expanded());
      })
      // The Delete key on a form field and the popup's Delete Item on a
      // connection do nothing.
      .Do("Delete on a form field", [] {
        auto& t = Win().tree2_project;
        t.UserToggleNode("MTAB#CUSTMAS");
        t.UserToggleNode("MTAB#CUSTMAS#FormFields");
        t.SetSelectedItem(&t.Item("MTAB#CUSTMAS#FormFields#CUSTOMER.CUSTOMER_ID"));
        int key = 46;
        t.KeyDown.Invoke(key, 0);
        t.UserToggleNode("MTAB#CUSTMAS#Connections");
        t.SetSelectedItem(&t.Item("MTAB#CUSTMAS#Connections#CUSTLST"));
        Win().PopupAction("DMDET_DELETE_ITEM");
      })
      .Check([&] {
        EXPECT_TRUE(Win().tree2_project.Exists("MTAB#CUSTMAS#FormFields#CUSTOMER.CUSTOMER_ID"));
        EXPECT_EQ(Query("SELECT module_to_call FROM qvd_screen_extsub WHERE module_name = 'CUSTMAS'"), Rows{"CUSTLST"});
      })
      // Delivered Data of the Project Explorer's connection.
      .Do("select the connection", [] {
        Win().tree_project.UserToggleNode("VBMENU_DEMO_app");
        Win().tree_project.UserToggleNode("#CUSTMAS#");
        Win().tree_project.UserClickNode("#CUSTMAS#CUSTLST#");
      })
      .Menu(frame->M("project_menu"))
      .Menu(frame->M("prjdd_m_item"))
      .Check([] {
        ASSERT_NE(connections::dtdma_bs().Window(0), nullptr);
        EXPECT_EQ(connections::dtdma_bs().Window(0)->name(), "dtdma_bB");
      })
      .Do("click New Message", [] {
        Win().tree_design.UserClickNode("MTAB#CUSTMAS");
        Win().tree2_project.UserToggleNode("MTAB#CUSTMAS#Messages");
        Win().tree2_project.UserClickNode("MTAB#CUSTMAS#Messages#New");
      })
      .Check([] {
        EXPECT_EQ(Win().nav_status.SimpleText, "Doubleclick to define a new Message for Design Module 'CUSTMAS'");
      })
      .Do("double click New Message", [] { Win().tree2_project.UserDblClickNode("MTAB#CUSTMAS#Messages#New"); })
      .Check([] {
        ASSERT_EQ(module_parts::msgms_ms().mVoForms.size(), 1u);
        EXPECT_EQ(static_cast<module_parts::MessageForm&>(*module_parts::msgms_ms().mVoForms[0]).bas__mess_nr.Text(),
                  "");
      });
  Start(user);
}

// Make Server DLL or EXE: the questions before the make, an empty Visual
// Basic location, and Visual Basic started in batch mode on the project
// file (the DLL with the 32-bit Visual Basic 4) or on a copy that names the
// project an OLE program (the EXE with Visual Basic 5). The stand-in for
// Visual Basic keeps its argument text.
TEST_F(DesignActionsTest, MakeServerStartsVisualBasicOnTheProjectFile) {
  forms::ScriptedUser user{forms::kManualClock};
  const fs::path vb = root / "VB";
  const fs::path args = root / "vbargs";
  for (const char* name : {"vb32", "vb5"}) {
    fs::create_directories(vb);
    std::ofstream(vb / name) << "#!/bin/sh\nprintf '%s' \"$PRAVIK_COMMAND_LINE\" > '" << args.string() << "'\n";
    fs::permissions(vb / name, fs::perms::owner_all);
  }
  std::string target, project_file, vbp_before;
  auto wait_args = [args] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(args) || fs::file_size(args) == 0) {
      if (std::chrono::steady_clock::now() > deadline) throw forms::ScriptFailure("Visual Basic was not started");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  Demo(user)
      .Do("settings", [&] {
        target = mainwindow::gVsProjectExeDirectory + "\\DEMOM.DLL";
        project_file = mainwindow::gVsProjectDirectory + "\\DEMOM.VBP";
        appservices::gVsVb432ExeDir.clear();
      })
      .Do("Make Server DLL", [] { Win().PopupAction("MAKE_DLL"); })
      .AnswerStartingWith(forms::vbCancel, "Create VB Server DLL file ")
      // Without the Dictionary OLE Server's source the check stops the make.
      .Do("Make Server DLL", [] { Win().PopupAction("MAKE_DLL"); })
      .AnswerStartingWith(forms::vbOK, "Create VB Server DLL file ")
      .AnswerStartingWith(forms::vbOK, "No source code is found for the Dictionary object")
      .Check([] { EXPECT_TRUE(platform::shell::LaunchRecord().empty()); })
      // The dictionary library registered and referred to by the
      // project file: the check lets the make go on.
      .Do("dictionary library", [&] {
        const std::string id = "{8A0B52C1-1111-2222-3333-444455556666}";
        platform::registry::WriteString(platform::registry::HKEY_CLASSES_ROOT, "KIVRODY.DictionaryField\\Clsid", "",
                                        "{C1A55}");
        platform::registry::WriteString(platform::registry::HKEY_CLASSES_ROOT, "CLSID\\{C1A55}\\TypeLib", "", id);
        AppendLines(Proj("DEMOM.VBP"), {"Reference=*\\G" + id + "#1.0#0#" + mainwindow::gVsProjectExeDirectory +
                                        "\\KIVRODY.DLL#KIVRODY"});
      })
      .Do("Make Server DLL", [] { Win().PopupAction("MAKE_DLL"); })
      .AnswerStartingWith(forms::vbOK, "Create VB Server DLL file ")
      .Answer(forms::vbOK,
              "The specified location for the VB4 32 bits EXE file is empty. Please enter a correct location in the "
              "'Options (Environment)' screen available from the View menu.")
      .Do("a module waits for generation", [&] {
        Win().AddToCodeGen("CUSTMAS");
        appservices::gVsVb432ExeDir = WinPath(vb);
      })
      .Do("Make Server DLL", [] { Win().PopupAction("MAKE_DLL"); })
      .AnswerStartingWith(forms::vbOK, "Create VB Server DLL file ")
      .Answer(forms::vbNo,
              "You have unconfirmed code generation or new/changed Design Modules set up to be generated.\r\nDo you "
              "still want to create the Server DLL file ?")
      .Check([&] { EXPECT_FALSE(fs::exists(args)); })
      .Do("Make Server DLL", [] { Win().PopupAction("MAKE_DLL"); })
      .AnswerStartingWith(forms::vbOK, "Create VB Server DLL file ")
      .AnswerStartingWith(forms::vbYes, "You have unconfirmed code generation")
      .Do("Visual Basic runs", wait_args)
      .Check([&] {
        EXPECT_EQ(Read(args), "/MAKEDLL \"" + project_file + "\" \"" + target + "\"");
        fs::remove(args);
      })
      // The EXE with Visual Basic 5 from the copy DEMON.VBP.
      .Do("Visual Basic 5", [&] {
        project_files::CurrVBversion = "VB5";
        appservices::gVsVb5ExeDir = WinPath(vb);
        Write(Proj("DEMOM.VBP"), "Type=OleDll\r\n" + Read(Proj("DEMOM.VBP")));
        vbp_before = Read(Proj("DEMOM.VBP"));
        Win().tree_generate.Remove("CUSTMAS");
      })
      .Do("Make Server EXE", [] { Win().PopupAction("MAKE_SRVEXE"); })
      .AnswerStartingWith(forms::vbOK, "Create VB Server EXE file ")
      .Do("Visual Basic runs", wait_args)
      .Check([&] {
        EXPECT_EQ(Read(args), "/MAKE \"" + mainwindow::gVsProjectDirectory + "\\DEMON.VBP\" \"" +
                                  mainwindow::gVsProjectExeDirectory + "\\DEMOM.EXE\"");
        EXPECT_EQ(Read(Proj("DEMOM.VBP")), vbp_before);
        std::string expected = vbp_before;
        expected.replace(0, std::string("Type=OleDll").size(), "Type=OleExe");
        EXPECT_EQ(Read(Proj("DEMON.VBP")), expected);
      });
  Start(user);
  for (const auto& e : platform::shell::LaunchRecord())
    if (e.started) platform::shell::WaitForExit(e.pid, std::chrono::seconds(30));
}

// A menu edit that cannot be made tells the user and leaves no work file:
// without the End Application item there is no place for a new item and
// the main form file stays as it was; without the About procedure the
// block goes in front of the End Application item all the same and only
// its Click procedure is missing. The message names only the file, and
// the tree shows no menu item.
void DesignActionsTest::FailedMenuEdit(const std::string& anchor, const std::string& replacement,
                                       bool block_kept) {
  forms::ScriptedUser user{forms::kManualClock};
  std::string expected;
  Demo(user)
      .Do("no anchor", [&, this] {
        Rows lines = FileLines(Proj("DEMOM.FRM"));
        for (std::string& l : lines)
          if (l.find(anchor) != std::string::npos) l = replacement;
        std::string text;
        for (const std::string& l : lines) {
          if (block_kept && l.find("Begin VB.Menu WOLK_End_Application") != std::string::npos)
            expected += "      Begin VB.Menu custlst_item\r\n         Caption = \"custlst\"\r\n      End\r\n";
          text += l + "\r\n";
          expected += l + "\r\n";
        }
        Write(Proj("DEMOM.FRM"), text);
      })
      .Do("drag CUSTLST to the Project Explorer",
          [&, this] { DragNode(Win().tree_design, "STAB#CUSTLST", Win().tree_project, 100, Below(Win().tree_project))(); })
      .Answer(forms::vbOK, "Error while editing the project MDIForm file.")
      .Check([&, this] {
        EXPECT_EQ(Read(Proj("DEMOM.FRM")), expected);
        EXPECT_FALSE(fs::exists(Proj("DEMOM.TMP")));
        EXPECT_FALSE(Win().tree_project.Exists("#CUSTLST#"));
        EXPECT_EQ(Win().ModuleInfo("CUSTLST")->menu, "False");
        // The gauge's figures turn white only once the block is in place.
        EXPECT_EQ(frame->percent_ind.ForeColor, block_kept ? 0xFFFFFF : 0x000000);
        EXPECT_FALSE(frame->percent_ind.Visible());
      });
  Start(user);
}

// The module array's look-ups: a name in any case finds its row; an
// unknown one gives empty texts and row 0 and leaves the two optional
// results alone; an MTAB server is still used only when a module other
// than the excluded one names it.
TEST_F(DesignActionsTest, TheModuleArrayIsLookedUpByNameInAnyCase) {
  forms::ScriptedUser user{forms::kManualClock};
  ClientWithPackage(user, "CUST_SRV")
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"))
      .Check([] {
        auto& w = Win();
        std::string bblock, status, menu, descr, lmname, mcaption, modal, table, menu_key;
        std::string base = "kept", mtab = "kept";
        int indx = -1;
        w.GetArrayModuleInfo("custmas", bblock, status, menu, descr, lmname, mcaption, modal, table, menu_key, indx,
                             &base, &mtab);
        EXPECT_GT(indx, 0);
        EXPECT_EQ(bblock, "MTAB");
        EXPECT_EQ(lmname, "CUSTMAS");
        EXPECT_EQ(base, "CUST_SRV");
        EXPECT_EQ(mtab, "CUST_SRV");
        base = mtab = "kept";
        w.GetArrayModuleInfo("nosuch", bblock, status, menu, descr, lmname, mcaption, modal, table, menu_key, indx,
                             &base, &mtab);
        EXPECT_EQ(indx, 0);
        for (const std::string* t : {&bblock, &status, &menu, &descr, &lmname, &mcaption, &modal, &table, &menu_key})
          EXPECT_EQ(*t, "");
        EXPECT_EQ(base, "kept");
        EXPECT_EQ(mtab, "kept");
        EXPECT_FALSE(w.MTABReferenceUsed("cust_srv", "custmas"));
        EXPECT_TRUE(w.MTABReferenceUsed("cust_srv", "custlst"));
        EXPECT_FALSE(w.MTABReferenceUsed("other_srv", "custlst"));
      });
  Start(user);
}

TEST_F(DesignActionsTest, AFailedMenuEditKeepsTheMainFormFileWhole) {
  FailedMenuEdit("WOLK_End_Application", "      Begin VB.Menu quit_item ", false);
}

TEST_F(DesignActionsTest, AMenuEditWithoutTheAboutProcedureKeepsItsBlock) {
  FailedMenuEdit("Sub about_item_Click", "Private Sub quit_item_Click ()", true);
}

// A main form file that holds the module's menu block but not its Click
// procedure (the tree does not show it as a menu item): the drop writes
// the procedure alone, and the block stays the only one.
TEST_F(DesignActionsTest, AMenuBlockWithoutItsProcedureGetsTheProcedureAlone) {
  forms::ScriptedUser user{forms::kManualClock};
  std::string expected;
  Demo(user)
      .Do("the block alone", [&, this] {
        const std::string block = MenuItemBlock("CUSTLST") + "\r\n";
        const std::string procedure = MenuItemProcedure("CUSTLST", "DEMO", project_files::CurrVBversion) + "\r\n";
        std::string text;
        for (const std::string& l : FileLines(Proj("DEMOM.FRM"))) {
          if (l.find("Begin VB.Menu WOLK_End_Application") != std::string::npos) text += block;
          if (l.find("Sub about_item_Click") != std::string::npos) expected = text + procedure;
          text += l + "\r\n";
          expected += l + "\r\n";
        }
        Write(Proj("DEMOM.FRM"), text);
      })
      .Do("drag CUSTLST to the Project Explorer",
          [&, this] { DragNode(Win().tree_design, "STAB#CUSTLST", Win().tree_project, 100, Below(Win().tree_project))(); })
      .Check([&, this] {
        EXPECT_EQ(Read(Proj("DEMOM.FRM")), expected);
        EXPECT_FALSE(fs::exists(Proj("DEMOM.TMP")));
        EXPECT_TRUE(Win().tree_project.Exists("#CUSTLST#"));
      });
  Start(user);
}

// A client module whose server references cannot be read is included
// without server objects, after a message naming it.
TEST_F(DesignActionsTest, AClientModuleWhoseServerReferencesCannotBeReadIsIncludedWithoutThem) {
  forms::ScriptedUser user{forms::kManualClock};
  ClientWithPackage(user, "ORD_SRV")
      .Do("the column is gone", [&] {
        Query("ALTER TABLE qvd_screen_general RENAME COLUMN print_form TO print_formx");
      })
      .Do("include CUSTNEW", [] {
        Win().IncludeNewModule("CUSTNEW", "MTAB", "N", "N", "CUSTOMER", "N", "New", "");
      })
      .AnswerStartingWith(forms::vbOK,
                          "Error while retrieving Server COM Object references from module 'CUSTNEW '.\r\n")
      .Do("the column is back", [&] {
        Query("ALTER TABLE qvd_screen_general RENAME COLUMN print_formx TO print_form");
      })
      .Check([] {
        auto& w = Win();
        const ModuleRow* row = w.ModuleInfo("CUSTNEW");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->base_server, "");
        EXPECT_EQ(row->mtab_server, "");
        EXPECT_TRUE(w.tree_design.Exists("MTAB#CUSTNEW"));
      });
  Start(user);
}

// The refresh of a ClientOnly project keeps the main form file's server
// reference section to what the modules use: a registration of an object
// that no module uses and a package that no used object names go, the
// rest stays as it is.
TEST_F(DesignActionsTest, TheRefreshDropsServerReferencesThatNoModuleUses) {
  forms::ScriptedUser user{forms::kManualClock};
  const std::string unused_package = "       Call AddServerProject(\"OLDPKG\", \"OLDDSN\", gVsUsername, gVsPassword)";
  const std::string unused_object = "       gVcOLEServerObjects.Add Item:=\"OLDPKG\", Key:=\"OLDxSRVDBEntity\"";
  const std::string used_package = "       Call AddServerProject(\"SRVPKG\", \"PKGDSN\", gVsUsername, gVsPassword)";
  const std::string used_object = "       gVcOLEServerObjects.Add Item:=\"SRVPKG\", Key:=\"CUSTxSRVDBEntity\"";
  ClientWithPackage(user, "")
      .Do("an object and a package that nothing uses", [&] {
        InsertBefore(Proj("CLIM.FRM"), "'(* _..ZServerProject_SET_ *)", {unused_package, unused_object});
      })
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"))
      .Check([&] {
        const Rows frm = FileLines(Proj("CLIM.FRM"));
        auto has = [&frm](const std::string& line) { return std::find(frm.begin(), frm.end(), line) != frm.end(); };
        EXPECT_FALSE(has(unused_package));
        EXPECT_FALSE(has(unused_object));
        EXPECT_TRUE(has(used_package));
        EXPECT_TRUE(has(used_object));
        ASSERT_EQ(Win().ComObjects().size(), 1u);
        EXPECT_EQ(Win().ComObjects()[0].package, "SRVPKG");
        EXPECT_EQ(Win().ComObjects()[0].datasource, "PKGDSN");
        EXPECT_FALSE(Win().tree_design.Exists("ServerProjects#OLDPKG"));
      });
  Start(user);
}

// A ClientOnly project: the server COM objects its modules use, with the
// packages of the main form file's server reference section, in the array
// and the design tree; a module that leaves the project takes the objects
// no other module uses with it.
TEST_F(DesignActionsTest, ServerComObjectsOfAClientOnlyProjectFollowItsModules) {
  forms::ScriptedUser user{forms::kManualClock};
  ClientWithPackage(user, "ORD_SRV")
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"))
      .Check([&] {
        auto& w = Win();
        ASSERT_EQ(w.ComObjects().size(), 2u);
        const ComObjectRow& cust = w.ComObjects()[0];
        EXPECT_EQ(cust.object, "CUST_SRV");
        EXPECT_EQ(cust.package, "SRVPKG");
        EXPECT_EQ(cust.datasource, "PKGDSN");
        const ComObjectRow& ord = w.ComObjects()[1];
        EXPECT_EQ(ord.object, "ORD_SRV");
        EXPECT_EQ(ord.package, "<undef>");
        EXPECT_EQ(ord.datasource, design::gVsDataSource);
        EXPECT_EQ(ord.username, design::gVsDbUser);
        Rows servers;
        for (const std::string& row : Nodes(w.tree_design))
          if (row.find("Server") != std::string::npos) servers.push_back(row);
        EXPECT_EQ(servers, Sorted({"ServerCOMObjects | Design Modules | Server COM Objects | COM_OBJECT | ",
                                   "ServerCOMObjects#CUST_SRV | ServerCOMObjects | SRVPKG.CUSTxSRVDBEntity | "
                                   "COM_OBJECT | CUST_SRV",
                                   "ServerCOMObjects#ORD_SRV | ServerCOMObjects | <undef>.ORDxSRVDBEntity | "
                                   "COM_OBJECT | ORD_SRV",
                                   "ServerProjects | Design Modules | Server Packages | PACKAGE | ",
                                   "ServerProjects#SRVPKG | ServerProjects | SRVPKG, PKGDSN | PACKAGE | SRVPKG"}));
        const DesignIdentity id = TreeDesignIdentity(w.tree_design.Item("ServerCOMObjects#ORD_SRV"));
        EXPECT_EQ(id.type, "COM_OBJECT");
        EXPECT_EQ(id.building_block, "undef");
        EXPECT_EQ(id.module, "ORD_SRV");
        // ORD_SRV has no package yet: the branch opens on it.
        w.tree_design.Item("ServerCOMObjects").SetExpanded(false);
        bool undef = false;
        w.CheckUndefServerProject(undef);
        EXPECT_TRUE(undef);
        EXPECT_TRUE(w.tree_design.Item("ServerCOMObjects").Expanded());
        EXPECT_EQ(w.tree_design.SelectedItem(), &w.tree_design.Item("ServerCOMObjects"));
        w.tree_design.SetSelectedItem(&w.tree_design.Item("MTAB#CUSTMAS"));
      })
      .Do("Remove CUSTMAS", [] { Win().PopupAction("REM_MODULE"); })
      .Answer(forms::vbYes, "Remove Design Module 'CUSTMAS' from the project?")
      .Check([&] {
        auto& w = Win();
        EXPECT_FALSE(w.tree_design.Exists("MTAB#CUSTMAS"));
        // CUSTLST still uses CUST_SRV; ORD_SRV went with CUSTMAS.
        ASSERT_EQ(w.ComObjects().size(), 2u);
        EXPECT_EQ(w.ComObjects()[0].object, "CUST_SRV");
        EXPECT_EQ(w.ComObjects()[1].object, "");
        EXPECT_TRUE(w.tree_design.Exists("ServerCOMObjects#CUST_SRV"));
        EXPECT_FALSE(w.tree_design.Exists("ServerCOMObjects#ORD_SRV"));
        EXPECT_TRUE(w.tree_design.Exists("ServerProjects#SRVPKG"));
        const Rows frm = FileLines(Proj("CLIM.FRM"));
        EXPECT_NE(std::find(frm.begin(), frm.end(),
                            "       gVcOLEServerObjects.Add Item:=\"SRVPKG\", Key:=\"CUSTxSRVDBEntity\""),
                  frm.end());
        bool undef = true;
        w.CheckUndefServerProject(undef);
        EXPECT_FALSE(undef);
      })
      // CUSTLST goes too: its object and the package's lines leave the file.
      .Do("Remove CUSTLST", [] {
        Win().tree_design.SetSelectedItem(&Win().tree_design.Item("STAB#CUSTLST"));
        Win().AskRemoveModule = false;
        Win().PopupAction("REM_MODULE");
      })
      .Check([&] {
        auto& w = Win();
        EXPECT_FALSE(w.tree_design.Exists("ServerCOMObjects#CUST_SRV"));
        EXPECT_FALSE(w.tree_design.Exists("ServerProjects#SRVPKG"));
        for (const std::string& l : FileLines(Proj("CLIM.FRM"))) EXPECT_EQ(l.find("SRVPKG"), std::string::npos) << l;
      });
  Start(user);
}

// A server COM object of a ClientOnly project gets its server package in
// the properties window that the design tree's double click opens: only
// ServerOnly projects whose project file declares the object's class are
// offered; OK moves the object to the package in the object array, the
// tree and the server reference section of the main form file, Cancel
// changes nothing.
TEST_F(DesignActionsTest, TheServerObjectPropertiesWindowChoosesTheObjectsPackage) {
  forms::ScriptedUser user{forms::kManualClock};
  forms::Form* window = nullptr;
  auto combo = [&](const char* name) -> forms::ComboBox& {
    return static_cast<forms::ComboBox&>(forms::ActiveForm()->Ctl(name));
  };
  auto label = [&](const char* name) { return static_cast<forms::Label&>(forms::ActiveForm()->Ctl(name)).Caption; };
  auto items = [](const forms::ListControl& list) {
    Rows out;
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
  };
  auto frm_has = [&](const std::string& line) {
    const Rows frm = FileLines(Proj("CLIM.FRM"));
    return std::find(frm.begin(), frm.end(), line) != frm.end();
  };
  StartSteps(user);
  NewProject(user, "CLI", "Client only", "opt_vb432", "opt_clientonly")
      .Do("a client module, a server object and package projects", [&] {
        Query("UPDATE qvd_screen_general SET first_panel = 'SO' WHERE module_name = 'CUSTLST'");
        Query("UPDATE qvd_screen_general SET first_panel = 'CO', print_form = 'CUSTLST', select_column = '' "
              "WHERE module_name = 'CUSTMAS'");
        AppendLines(Proj("CLIM.VBP"), {"Form=..\\SRC\\CUSTMASB.FRM"});
        // Two server packages declare the class, a client project and a
        // package of another class do not count.
        const std::pair<const char*, const char*> kProjects[] = {{"SRVA", "ServerOnly"},
                                                                 {"SRV_B", "ServerOnly"},
                                                                 {"CLIX", "ClientOnly"}};
        for (auto [name, type] : kProjects) {
          Write(Proj(std::string(name) + "M.VBP"), "Type=OleDll\r\nClass=CUSTLSTDBEntity; ..\\SRC\\CUSTLSTD.CLS\r\n");
          Write(Proj(std::string(name) + "M.FRM"), std::string("   ProjectType = \"") + type +
                                                       "\"\r\n   ProjDescr = \"Package " + name + "\"\r\n");
        }
        Write(Proj("OTHERM.VBP"), "Class=CUSTMASDBEntity; ..\\SRC\\CUSTMASD.CLS\r\n");
        Write(Proj("OTHERM.FRM"), "   ProjectType = \"ServerOnly\"\r\n");
      })
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"))
      .Check([] {
        ASSERT_EQ(Win().ComObjects().size(), 1u);
        EXPECT_EQ(Win().ComObjects()[0].package, "<undef>");
        EXPECT_FALSE(Win().tree_design.Item("ServerCOMObjects").Expanded());
      })
      .ToggleNode(Win().tree_design, "ServerCOMObjects")
      .DblClickNode(Win().tree_design, "ServerCOMObjects#CUSTLST")
      .Check([&] {
        window = forms::ActiveForm();
        ASSERT_EQ(window->name(), "show_com_object");
        EXPECT_EQ(window->Caption, "Server COM Object Properties");
        forms::ComboBox& objects = combo("com_object");
        EXPECT_EQ(items(objects), Rows{"CUSTLSTDBEntity"});
        EXPECT_FALSE(objects.Enabled());
        EXPECT_EQ(label("t_table_info"), "CUSTOMER");
        EXPECT_EQ(label("t_table_descr"), "Customers");
        EXPECT_EQ(label("t_bblock"), "STAB");
        EXPECT_EQ(label("module_descr"), "Customer list");
        EXPECT_EQ(items(static_cast<forms::ListBox&>(window->Ctl("included_col"))),
                  (Rows{"customer.customer_id,  Customer ID,  A10", "customer.cu_address,  Customer, City,  A25",
                        "customer.cu_first_name,  First Name,  A15", "customer.cu_last_name,  Last Name,  A20",
                        "customer.cu_phone_no,  Phone Number,  A16"}));
        forms::ComboBox& packages = combo("serv_project");
        EXPECT_TRUE(packages.Visible());
        EXPECT_EQ(Sorted(items(packages)), (Rows{"SRVA", "SRVxB"}));
        EXPECT_EQ(label("t_proj_descr"), "Package " + std::string(packages.Text() == "SRVA" ? "SRVA" : "SRV_B"));
        EXPECT_TRUE(window->Ctl("com_ok").Enabled());
      })
      .Do("choose SRVxB", [&] {
        forms::ComboBox& packages = combo("serv_project");
        for (int i = 0; i < packages.ListCount(); ++i)
          if (packages.List(i) == "SRVxB") packages.UserChoose(i);
        EXPECT_EQ(label("t_proj_descr"), "Package SRV_B");
      })
      .Do("OK", ClickOn("show_com_object", "com_ok"))
      .Check([&] {
        auto& w = Win();
        EXPECT_EQ(w.tree_design.Item("ServerCOMObjects#CUSTLST").Text, "SRVxB.CUSTLSTDBEntity");
        ASSERT_EQ(w.ComObjects().size(), 1u);
        EXPECT_EQ(w.ComObjects()[0].package, "SRVxB");
        EXPECT_EQ(w.ComObjects()[0].datasource, design::gVsDataSource);
        EXPECT_EQ(w.tree_design.Item("ServerProjects#SRVxB").Text, "SRVxB, " + design::gVsDataSource);
        EXPECT_TRUE(frm_has("       Call AddServerProject(\"SRVxB\", \"" + design::gVsDataSource +
                            "\", gVsUsername, gVsPassword)"));
        EXPECT_TRUE(frm_has("       gVcOLEServerObjects.Add Item:=\"SRVxB\", Key:=\"CUSTLSTDBEntity\""));
        bool undef = true;
        w.CheckUndefServerProject(undef);
        EXPECT_FALSE(undef);
      })
      // The current package comes preselected; Cancel changes nothing.
      .DblClickNode(Win().tree_design, "ServerCOMObjects#CUSTLST")
      .Check([&] { EXPECT_EQ(combo("serv_project").Text(), "SRVxB"); })
      .Do("Cancel", ClickOn("show_com_object", "com_cancel"))
      .Check([&] { EXPECT_EQ(Win().ComObjects()[0].package, "SRVxB"); })
      // Moved to SRVA: the last object of SRVxB leaves, so does SRVxB.
      .DblClickNode(Win().tree_design, "ServerCOMObjects#CUSTLST")
      .Do("choose SRVA", [&] {
        forms::ComboBox& packages = combo("serv_project");
        for (int i = 0; i < packages.ListCount(); ++i)
          if (packages.List(i) == "SRVA") packages.UserChoose(i);
      })
      .Do("OK", ClickOn("show_com_object", "com_ok"))
      .Check([&] {
        auto& w = Win();
        EXPECT_EQ(w.ComObjects()[0].package, "SRVA");
        EXPECT_FALSE(w.tree_design.Exists("ServerProjects#SRVxB"));
        EXPECT_TRUE(w.tree_design.Exists("ServerProjects#SRVA"));
        for (const std::string& l : FileLines(Proj("CLIM.FRM"))) EXPECT_EQ(l.find("SRVxB"), std::string::npos) << l;
        EXPECT_TRUE(frm_has("       gVcOLEServerObjects.Add Item:=\"SRVA\", Key:=\"CUSTLSTDBEntity\""));
      })
      // No package declares the class: the placeholder, OK disabled, and
      // Cancel leaves the package as it was.
      .Do("no package declares it", [&] { fs::remove(Proj("SRVAM.VBP")), fs::remove(Proj("SRV_BM.VBP")); })
      .DblClickNode(Win().tree_design, "ServerCOMObjects#CUSTLST")
      .Check([&] {
        EXPECT_EQ(items(combo("serv_project")), Rows{"<No Projects Found>"});
        EXPECT_FALSE(forms::ActiveForm()->Ctl("com_ok").Enabled());
      })
      .Do("Cancel", ClickOn("show_com_object", "com_cancel"))
      .Check([&] { EXPECT_EQ(Win().ComObjects()[0].package, "SRVA"); });
  Start(user);
}

// In object mode every server object is listed (the 50-row pages read
// whole, the given object selected); a building block and a base table
// narrow the list, the base table's key fields are marked, fields of a
// local table are Local Fields; a server object whose table the dictionary
// does not know is reported.
TEST_F(DesignActionsTest, TheServerObjectPropertiesWindowListsServerObjects) {
  forms::ScriptedUser user{forms::kManualClock};
  std::unique_ptr<ShowComObject> window;
  auto items = [](const forms::ListControl& list) {
    Rows out;
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
  };
  auto open = [&](std::string object, std::string table, std::string block) {
    return [&, object, table, block] {
      window = std::make_unique<ShowComObject>();
      window->COMObject = object;
      window->BTable = table;
      window->BBlock = block;
      window->Show(forms::vbModal);
    };
  };
  StartSteps(user);
  user.Do("sixty server objects of CUSTLST's kind and CUSTMAS", [&] {
        Query("UPDATE qvd_screen_general SET first_panel = 'SO'");
        for (int i = 1; i <= 60; ++i) {
          char name[16];
          std::snprintf(name, sizeof name, "S_%02d", i);
          Query(std::string("INSERT INTO qvd_screen_general (module_name, pc_shortname, table_name, build_block, first_panel, description) SELECT '") + name + "', '" + name +
                "', " + "table_name, build_block, first_panel, description FROM qvd_screen_general WHERE module_name = 'CUSTLST'");
        }
      })
      .Check([&] { ASSERT_EQ(Query("SELECT COUNT(*) FROM qvd_screen_general WHERE first_panel = 'SO'"), Rows{"62"}); })
      .Do("open on S_55", open("S_55", "", ""))
      .Check([&] {
        EXPECT_TRUE(window->com_object.Enabled());
        EXPECT_FALSE(window->serv_project.Visible());
        EXPECT_EQ(window->com_object.ListCount(), 62);
        EXPECT_EQ(window->com_object.Text(), "Sx55DBEntity");
        EXPECT_EQ(window->COMObject, "S_55");
      })
      .Do("OK", [&] { window->com_ok.UserClick(); })
      .Check([&] { EXPECT_EQ(window->COMObject, "S_55"); })
      .Do("MTAB only, CUSTOMER's key", open("", "customer", "MTAB"))
      .Check([&] {
        EXPECT_EQ(items(window->com_object), Rows{"CUSTMASDBEntity"});
        EXPECT_EQ(window->t_bblock.Caption, "MTAB");
        const Rows fields = items(window->included_col);
        EXPECT_NE(std::find(fields.begin(), fields.end(), "customer.customer_id,  Customer ID,  A10,  Key Column"),
                  fields.end());
        EXPECT_NE(std::find(fields.begin(), fields.end(),
                            "customer.cu_total_amount,  Total turnover,  N10.2  (I4),  Update"),
                  fields.end());
        EXPECT_NE(std::find(fields.begin(), fields.end(), "company.co_phone_no,  Company Phone Number,  A16,  ReadOnly"),
                  fields.end());
      })
      .Do("Cancel", [&] { window->com_cancel.UserClick(); })
      .Check([&] { EXPECT_EQ(window->COMObject, ""); })
      .Do("a local field on an STAB object", [&] {
        Query("INSERT INTO qvd_libdef_fields (table_name, column_name, data_type, char_input, decimals, storage_type, "
              "char_stored, key_part_1, comment_text) VALUES ('TLOC_CUSTLST', 'TL_SUM', 'N', '8', '0', 'I', '4', '0', "
              "'Sum')");
        Query("INSERT INTO qvd_screen_fldpan (module_name, table_name, column_name, field_type) VALUES ('CUSTLST', "
              "'TLOC_CUSTLST', 'TL_SUM', 'I')");
      })
      .Do("STAB of CUSTOMER", open("CUSTLST", "CUSTOMER", "STAB"))
      .Check([&] {
        EXPECT_EQ(window->com_object.Text(), "CUSTLSTDBEntity");
        const Rows fields = items(window->included_col);
        EXPECT_NE(std::find(fields.begin(), fields.end(), "customer.customer_id,  Customer ID,  A10,  Primary Key"),
                  fields.end());
        EXPECT_NE(std::find(fields.begin(), fields.end(), "customer.cu_last_name,  Last Name,  A20"), fields.end());
        EXPECT_NE(std::find(fields.begin(), fields.end(), "tloc_custlst.tl_sum,  Sum,  N8  (I4), Local Field"),
                  fields.end());
      })
      .Do("Cancel", [&] { window->com_cancel.UserClick(); })
      .Do("a table the dictionary does not know",
          [&] { Query("UPDATE qvd_screen_general SET table_name = 'NOWHERE' WHERE module_name = 'S_01'"); })
      .Do("open on S_01", open("S_01", "", ""))
      .AnswerStartingWith(forms::vbOK, "Error while retrieving Server object information.\r\n")
      .Do("Cancel", [&] { window->com_cancel.UserClick(); });
  Start(user);
}

// The Referenced From window of a server module, opened from its details
// tree by double click and by the details popup's word: the client modules
// that use the object (once, whether as base or MTAB server) and the
// ClientOnly projects whose project file includes the chosen module's form.
TEST_F(DesignActionsTest, TheReferencedFromWindowListsClientModulesAndProjects) {
  forms::ScriptedUser user{forms::kManualClock};
  auto items = [](const char* name) {
    const auto& list = static_cast<forms::ListBox&>(forms::ActiveForm()->Ctl(name));
    Rows out;
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
  };
  StartSteps(user);
  NewProject(user, "SRVP", "Server side", "opt_vb5", "opt_serveronly")
      .Do("server module, client module, client projects", [&] {
        AppendLines(Proj("SRVPM.VBP"), {"Class=CUSTLSTDBEntity; ..\\SRC\\CUSTLSTD.CLS"});
        Query("UPDATE qvd_screen_general SET first_panel = 'SO' WHERE module_name = 'CUSTLST'");
        Query("UPDATE qvd_screen_general SET first_panel = 'CO', pc_modal = 'Y', print_form = 'CUSTLST', "
              "select_column = 'CUSTLST' WHERE module_name = 'CUSTMAS'");
        // Two client projects include CUSTMAS; a ServerOnly project naming
        // the form and a client project without it do not count.
        const std::tuple<const char*, const char*, const char*> kProjects[] = {
            {"CLA", "ClientOnly", "Form=..\\SRC\\CUSTMASB.FRM"},
            {"CLB", "ClientOnly", "Form=..\\SRC\\CUSTMASB.FRM"},
            {"CLC", "ClientOnly", "Form=..\\SRC\\OTHERB.FRM"},
            {"SRVX", "ServerOnly", "Form=..\\SRC\\CUSTMASB.FRM"}};
        for (auto [name, type, line] : kProjects) {
          Write(Proj(std::string(name) + "M.VBP"), std::string(line) + "\r\n");
          std::string frm = std::string("   ProjectType = \"") + type + "\"\r\n";
          if (std::string(name) != "CLB") frm += "   ProjDescr = \"Project " + std::string(name) + "\"\r\n";
          Write(Proj(std::string(name) + "M.FRM"), frm);
        }
      })
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"))
      .ToggleNode(Win().tree_project, "STAB#")
      .ClickNode(Win().tree_project, "STAB#CUSTLST")
      .DblClickNode(Win().tree2_project, "STAB#CUSTLST#ClientRef")
      .Check([&] {
        ASSERT_EQ(forms::ActiveForm()->name(), "srv_referenced_from");
        EXPECT_EQ(forms::ActiveForm()->Caption, "Server COM Object CUSTLSTDBEntity Referenced From");
        EXPECT_EQ(items("included_col"), Rows{"CUSTMAS, Customer maintenance, modal MTAB"});
        EXPECT_EQ(Sorted(items("included_proj")), (Rows{"CLA, Project CLA", "CLB"}));
      })
      .Do("Close", ClickOn("srv_referenced_from", "com_cancel"))
      // No client module includes CUSTMAS any more: the placeholder names it.
      .Do("CUSTMAS leaves the client projects", [&] {
        for (const char* name : {"CLA", "CLB"}) Write(Proj(std::string(name) + "M.VBP"), "Form=..\\SRC\\OTHERB.FRM\r\n");
      })
      .Do("popup word", [] { Win().PopupAction("DMDET_CLIENT_REF"); })
      .Check([&] {
        EXPECT_EQ(items("included_proj"), Rows{"<No projects found where Design Module CUSTMAS is included>"});
      })
      .Do("Close", ClickOn("srv_referenced_from", "com_cancel"))
      // No client module uses the object: only the placeholders, and a
      // click on the module placeholder lists nothing.
      .Do("CUSTMAS uses another server",
          [&] { Query("UPDATE qvd_screen_general SET print_form = 'X', select_column = '' WHERE module_name = 'CUSTMAS'"); })
      .Do("popup word", [] { Win().PopupAction("DMDET_CLIENT_REF"); })
      .Check([&] {
        EXPECT_EQ(items("included_col"), Rows{"<No Design Modules found>"});
        EXPECT_EQ(items("included_proj"), Rows{});
      })
      .Do("Close", ClickOn("srv_referenced_from", "com_cancel"));
  Start(user);
}

// The server connection constants of the web layout files: each mode
// rewrites its own lines of the modules it takes, the password constant is
// always written empty, and unknown modules or modules without a layout
// file are passed over.
// The client project CLI with the modules CUSTMAS (on the server package
// SRVPKG) and CUSTLST (on no package), each with its web layout file of
// kOldLayoutLines.
const Rows kOldLayoutLines = {"Sub Window_OnLoad()",
                              "\tConst gCsServerProject = \"OLDPKG\"\t' Project name for Server COM object",
                              "\tConst gCbUseMTS = False\t' Use MTS on the Server (True/False)",
                              "\tConst gCsDataSource = \"OLDDS\"\t' Datasource",
                              "\tConst gCsUsername = \"OLDUSER\"\t' Username",
                              "\tConst gCsPassword = \"SECRET\"\t' Password",
                              "End Sub"};
fs::path LayoutFile(const std::string& module) {
  const std::string dir = project_files::Directories().modules;
  return platform::ResolvePathNoCase(platform::IsWindowsStylePath(dir) ? platform::FromWindowsPath(dir)
                                                                        : fs::path(dir)) /
         (module + "L.ALX");
}

forms::ScriptedUser& DesignTviewsTest::LayoutProject(forms::ScriptedUser& user) {
  return NewProject(user, "CLI", "Client only", "opt_vb432", "opt_clientonly")
      .Do("two client modules with layout files",
          [this] {
            Query("UPDATE qvd_screen_general SET first_panel = 'CO', print_form = 'CUST_SRV' WHERE module_name = 'CUSTMAS'");
            Query("UPDATE qvd_screen_general SET first_panel = 'CO', print_form = 'LIST_SRV' WHERE module_name = 'CUSTLST'");
            AppendLines(Proj("CLIM.VBP"), {"Form=..\\SRC\\CUSTMASB.FRM", "Form=..\\SRC\\CUSTLSTB.FRM"});
            InsertBefore(Proj("CLIM.FRM"), "'(* _..ZServerProject_SET_ *)",
                         {"       Call AddServerProject(\"SRVPKG\", \"PKGDSN\", gVsUsername, gVsPassword)",
                          "       gVcOLEServerObjects.Add Item:=\"SRVPKG\", Key:=\"CUSTxSRVDBEntity\""});
            fs::create_directories(LayoutFile("CUSTMAS").parent_path());
            for (const char* module : {"CUSTMAS", "CUSTLST"}) {
              std::string text;
              for (const std::string& l : kOldLayoutLines) text += l + "\r\n";
              Write(LayoutFile(module), text);
            }
          })
      .Do("Refresh", ClickOn("design_tviews", "com_refresh"));
}

TEST_F(DesignActionsTest, UpdateALXFileRewritesTheServerConnectionConstants) {
  forms::ScriptedUser user{forms::kManualClock};
  auto alx = LayoutFile;
  const Rows& old_lines = kOldLayoutLines;
  StartSteps(user);
  LayoutProject(user)
      .Do("the server runs under MTS", [&] { AppendLines(Proj("CLIM.VBP"), {"CondComp=\"gCCvUseMTS = 1\""}); })
      // A package's data source: data source, user name and password only.
      .Do("SRV_PROJECT", [] { Win().UpdateALXFile({"CUSTMAS"}, "SRV_PROJECT"); })
      .Check([&] {
        Rows want = old_lines;
        want[3] = "\tConst gCsDataSource = \"PKGDSN\"\t' Datasource";
        want[4] = "\tConst gCsUsername = \"" + design::gVsDbUser + "\"\t' Username";
        want[5] = "\tConst gCsPassword = \"\"\t' Password";
        EXPECT_EQ(FileLines(alx("CUSTMAS")), want);
        EXPECT_EQ(FileLines(alx("CUSTLST")), old_lines);
      })
      // The project's MTS setting: the use-MTS line of every module.
      .Do("MTS_CHANGED", [] { Win().UpdateALXFile({}, "MTS_CHANGED"); })
      .Check([&] {
        Rows want = old_lines;
        want[2] = "\tConst gCbUseMTS = True\t' Use MTS on the Server (True/False)";
        EXPECT_EQ(FileLines(alx("CUSTLST")), want);
        EXPECT_EQ(FileLines(alx("CUSTMAS"))[2], want[2]);
      })
      // After generation every line; an object without a package gives
      // "<undef>"; a module outside the project is passed over.
      .Do("ALL", [&] {
        fs::remove(alx("CUSTMAS"));
        Win().UpdateALXFile({"GHOST", "CUSTLST", "CUSTMAS"}, "ALL");
      })
      .Check([&] {
        EXPECT_EQ(FileLines(alx("CUSTLST")),
                  (Rows{"Sub Window_OnLoad()",
                        "\tConst gCsServerProject = \"<undef>\"\t' Project name for Server COM object",
                        "\tConst gCbUseMTS = True\t' Use MTS on the Server (True/False)",
                        "\tConst gCsDataSource = \"" + design::gVsDataSource + "\"\t' Datasource",
                        "\tConst gCsUsername = \"" + design::gVsDbUser + "\"\t' Username",
                        "\tConst gCsPassword = \"\"\t' Password", "End Sub"}));
        EXPECT_FALSE(fs::exists(alx("CUSTMAS")));
      });
  Start(user);
}

// A web client's layout files as shipped: the job check of the Code
// Generation Status window rewrites every constant of the modules whose
// generation succeeded, and a change of the use-MTS setting in Project
// Options rewrites the use-MTS line of every module.
TEST_F(DesignActionsTest, AWebClientsLayoutFilesFollowItsGenerationAndItsMtsSetting) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  LayoutProject(user)
      .Do("a web client whose server does not run under MTS", [&] {
        project_files::gVsClientKind = "VBS20";
        AppendLines(Proj("CLIM.VBP"), {"CondComp=\"gCCvUseMTS = 0\""});
      })
      .Menu(frame->M("prjup_m_item"))
      .Do("use MTS", ClickOn("proj_setup", "chk_useMTS"))
      .Do("OK", ClickOn("proj_setup", "com_ok"))
      .Check([&] {
        Rows want = kOldLayoutLines;
        want[2] = "\tConst gCbUseMTS = True\t' Use MTS on the Server (True/False)";
        EXPECT_EQ(FileLines(LayoutFile("CUSTLST")), want);
        EXPECT_EQ(FileLines(LayoutFile("CUSTMAS")), want);
      })
      .Do("CUSTMAS generated", [&] {
        project_files::prj_progress().included_dm.AddItem("CUSTMAS, Client; Generator: ");
        std::ofstream(LayoutFile("CUSTMAS").parent_path() / "custmasC.LOG", std::ios::binary)
            << "Code Generation ok.\r\n";
      })
      .Menu(frame->M("genstat_item"))
      .Answer(forms::vbOK, "Code Generation finished successfully.")
      .Check([&] {
        EXPECT_EQ(FileLines(LayoutFile("CUSTMAS")),
                  (Rows{"Sub Window_OnLoad()",
                        "\tConst gCsServerProject = \"SRVPKG\"\t' Project name for Server COM object",
                        "\tConst gCbUseMTS = True\t' Use MTS on the Server (True/False)",
                        "\tConst gCsDataSource = \"PKGDSN\"\t' Datasource",
                        "\tConst gCsUsername = \"" + design::gVsDbUser + "\"\t' Username",
                        "\tConst gCsPassword = \"\"\t' Password", "End Sub"}));
        // Not generated: only its use-MTS line changed.
        EXPECT_EQ(FileLines(LayoutFile("CUSTLST"))[1], kOldLayoutLines[1]);
      })
      .Do("Close", [] { project_files::prj_progress().com_close.UserClick(); });
  Start(user);
  project_files::gVsClientKind = "VB";
}

// The generation request left pending when the project was closed comes
// back when the explorer is rebuilt for the project: modules that left the
// project are dropped, and the list file is deleted.
TEST_F(DesignActionsTest, ThePendingGenerationListIsReadBackOnce) {
  forms::ScriptedUser user{forms::kManualClock};
  Demo(user)
      .Do("pending list", [&] { Write(Proj("DEMOM.GEN"), "MakeServerDLL\r\ncustlst\r\nGHOST\r\nCUSTMAS\r\n"); })
      .Do("rebuild", [] { Win().RefreshNavigator(); })
      .Check([&] {
        EXPECT_EQ(Children(Win().tree_generate, "Code Generation Request"), (Rows{"CUSTLST", "CUSTMAS"}));
        EXPECT_EQ(Win().tree_generate.Item("Code Generation Request").Text, "Code Generation (DEMO)");
        EXPECT_FALSE(fs::exists(Proj("DEMOM.GEN")));
        // Not a ServerOnly project: no Make DLL node to mark.
        EXPECT_FALSE(Win().tree_design.Exists("DM Modules#MakeDLL"));
      })
      .Do("rebuild again", [] { Win().RefreshNavigator(); })
      .Check([] { EXPECT_TRUE(Win().tree_generate.Item("Code Generation Request").Children().empty()); });
  Start(user);
}

// Modules of the generation list marked with Shift and Ctrl: a Shift click
// marks the range from the node selected when Shift went down (up or down
// the list, leaving a module being generated as it is), a Ctrl click adds
// the node, a release of a key forgets the anchor, and a plain click clears
// every mark. The Delete key then takes the marked and the selected
// modules off the list.
TEST_F(DesignActionsTest, GenerationListModulesAreMarkedWithShiftAndCtrl) {
  // A step: "click X" (plain), "down K" / "up K" (K = 16 Shift, 17 Ctrl).
  struct Case {
    const char* what;
    std::vector<std::string> steps;
    Rows marked;  // the modules shown "MOD_SELECTED" afterwards
  };
  const std::vector<Case> cases = {
      {"Shift range down", {"click M2", "down 16", "click M4", "up 16"}, {"M2", "M4"}},
      {"Shift range up over a module being generated", {"click M5", "down 16", "click M2", "up 16"},
       {"M2", "M4", "M5"}},
      {"Ctrl adds nodes", {"click M1", "down 17", "click M4", "up 17", "down 17", "click M5", "up 17"},
       {"M1", "M4", "M5"}},
      {"a Ctrl click on a module being generated marks nothing", {"click M1", "down 17", "click M3", "up 17"}, {}},
      {"a released key forgets the anchor", {"click M1", "down 16", "down 17", "up 17", "click M4", "up 16"}, {"M4"}},
      {"a plain click clears the marks", {"click M1", "down 17", "click M2", "up 17", "click M4"}, {}},
      {"a click on the root with nothing marked keeps the held Shift and its anchor",
       {"click M2", "down 16", "click Code Generation Request", "click M4", "up 16"}, {"M2", "M4"}},
      {"a click on the root clears the marks", {"click M1", "down 17", "click M2", "up 17",
                                                "click Code Generation Request"}, {}},
  };
  auto marked = [] {
    Rows out;
    for (const forms::Node* n : Win().tree_generate.Item("Code Generation Request").Children())
      if (n->Image == "MOD_SELECTED") out.push_back(n->Key());
    return out;
  };
  forms::ScriptedUser user{forms::kManualClock};
  Demo(user).Do("five modules on the list, M3 being generated", [] {
    auto& w = Win();
    w.tab_design_tviews.Select(3);
    for (const char* m : {"M1", "M2", "M3", "M4", "M5"}) w.AddToCodeGen(m);
    w.tree_generate.Item("M3").Image = w.tree_generate.Item("M3").SelectedImage = "MOD_GENERATING";
  });
  for (const Case& c : cases) {
    for (const std::string& step : c.steps)
      user.Do(std::string(c.what) + ": " + step, [step] {
        forms::TreeView& t = Win().tree_generate;
        const std::string arg = step.substr(step.find(' ') + 1);
        if (step.rfind("click ", 0) == 0) {
          t.UserClickNode(arg);
        } else {
          int key = std::stoi(arg);
          if (step.rfind("down ", 0) == 0)
            t.KeyDown.Invoke(key, 0);
          else
            t.KeyUp.Invoke(key, 0);
        }
      });
    user.Check([&marked, c] { EXPECT_EQ(marked(), c.marked) << c.what; });
  }
  // Marks of M1 and M5 with M2 selected: Delete takes the three off.
  user.Do("mark M1 and M5, select M2", [] {
        forms::TreeView& t = Win().tree_generate;
        t.UserClickNode("M1");
        int ctrl = 17;
        t.KeyDown.Invoke(ctrl, 0);
        t.UserClickNode("M5");
        t.KeyUp.Invoke(ctrl, 0);
        t.KeyDown.Invoke(ctrl, 0);
        t.UserClickNode("M2");
        t.KeyUp.Invoke(ctrl, 0);
      })
      .Do("Delete", [] {
        int del = 46;
        Win().tree_generate.KeyDown.Invoke(del, 0);
      })
      .Answer(forms::vbYes, "Remove the selected Design Module(s) from Code Generation ?")
      .Check([] {
        EXPECT_EQ(Children(Win().tree_generate, "Code Generation Request"), (Rows{"M3", "M4"}));
        EXPECT_FALSE(Win().com_trash.Enabled());
        EXPECT_EQ(Win().nav_status.SimpleText, "");
      });
  Start(user);
}

// The design tree's tool nodes: Project Options shows its window modal,
// Open Visual Basic runs the main window's Visual Basic of the project's
// version (here the 32-bit Visual Basic 4, whose location is not set); in a
// web client the ActiveX Control Pad and Visual InterDev nodes run the main
// window's web tools.
TEST_F(DesignActionsTest, DesignTreeToolNodesOpenProjectOptionsAndVisualBasic) {
  forms::ScriptedUser user{forms::kManualClock};
  std::size_t started = 0;
  Demo(user)
      .Do("no Visual Basic location", [&] {
        started = platform::shell::LaunchRecord().size();
        appservices::gVsVb432ExeDir.clear();
        appservices::gVsVb4DefaultExe = "32";
      })
      .Do("double click Project Options", [] { Win().tree_design.UserDblClickNode("DM Modules#ProjectOptions"); })
      .Check([] {
        ASSERT_NE(forms::ActiveForm(), nullptr);
        EXPECT_EQ(forms::ActiveForm()->name(), "proj_setup");
        EXPECT_EQ(forms::ActiveForm()->Caption, "Project Options");
      })
      .Do("cancel", ClickOn("proj_setup", "com_cancel"))
      .Check([] { EXPECT_FALSE(Loaded("proj_setup")); })
      .Do("double click Open Visual Basic", [] { Win().tree_design.UserDblClickNode("DM Modules#OpenVB"); })
      .Answer(forms::vbOK,
              "The specified location for the VB4 32 bits EXE file is empty. Please enter a correct location in the "
              "'Options (Environment)' screen available from the View menu.")
      .Check([&] { EXPECT_EQ(platform::shell::LaunchRecord().size(), started); })
      // A web client: the ActiveX Control Pad and Visual InterDev on a
      // chosen page; neither is registered here.
      .Do("web client", [] {
        project_files::gVsClientKind = "VBS20";
        Win().RefreshNavigator();
        forms::Node& root = Win().tree_design.Item("Design Modules");
        if (!root.Expanded()) Win().tree_design.UserToggleNode("Design Modules");
        EXPECT_EQ(Win().tree_design.Item("DM Modules#OpenInterDev").Text, "Open Visual InterDev");
      })
      .Do("double click Open ActiveX Control Pad", [] { Win().tree_design.UserDblClickNode("DM Modules#OpenVB"); });
  user.ChooseFile("C:\\WEB\\CUSTMASH.HTM", "Select HTM File to Open in ActiveX Control Pad")
      .Answer(forms::vbOK, "Unable to locate the path for the ActiveX Control Pad executable.")
      .Do("double click Open Visual InterDev",
          [] { Win().tree_design.UserDblClickNode("DM Modules#OpenInterDev"); });
  user.ChooseFile("C:\\WEB\\CUSTMASH.HTM", "Select HTM File to Open in Visual InterDev")
      .Answer(forms::vbOK, "Unable to locate the path for the Visual InterDev executable.")
      .Check([&] { EXPECT_EQ(platform::shell::LaunchRecord().size(), started); });
  Start(user);
  project_files::gVsClientKind = "VB";
}

// The details tree's words from the main window's popup menu act on the
// selected node: Define Form on the module, Selection Criteria on its base
// table, Delivered and Returned Data on the connection the details show;
// New Project from the available projects shows the New Project window.
TEST_F(DesignActionsTest, DetailsAndProjectWordsOpenTheirWindows) {
  forms::ScriptedUser user{forms::kManualClock};
  auto& popups = mainwindow::popup_menu_form();
  auto choose = [&popups](const char* item) { return [&popups, item] { popups.M(item).Click.Invoke(); }; };
  Demo(user)
      .Do("click CUSTMAS", [] {
        Win().tree_design.UserToggleNode("MTAB#");
        Win().tree_design.UserClickNode("MTAB#CUSTMAS");
      })
      .Do("click Included Columns", [&] {
        connections::ResetDefineForms();
        Win().tree2_project.UserClickNode("MTAB#CUSTMAS#Form");
      })
      .Do("Define Form", choose("projdmdet_popup_form"))
      .Check([&] {
        auto* w = dynamic_cast<wizards::DefForm*>(forms::ActiveForm());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Caption, "Define Form (CUSTMAS)");
        EXPECT_EQ(w->ModuleName, "CUSTMAS");
        EXPECT_EQ(w->BBlock, "MTAB");
        EXPECT_EQ(w->BaseTable, Db("table_name", "CUSTMAS"));
        EXPECT_GT(w->lists.included_col.ListCount(), 0);
        EXPECT_TRUE(connections::gVtFrmmaInst.empty());
      })
      .Do("cancel", ClickOn("def_form", "com_cancel"))
      .Do("Selection Criteria", [&] {
        Win().tree2_project.UserClickNode("MTAB#CUSTMAS#Properties");
        popups.M("projdmdet_popup_selcrit").Click.Invoke();
      })
      .Check([&] {
        auto* w = dynamic_cast<wizards::SelectCrit*>(forms::ActiveForm());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ModuleName, "CUSTMAS");
        EXPECT_EQ(w->BaseTable, Db("table_name", "CUSTMAS"));
      })
      .Do("cancel", ClickOn("select_crit", "com_cancel"))
      // CUSTLST as CUSTMAS calls it: its Delivered and Returned Data.
      .Do("click the connection", [] {
        Win().tree_project.UserToggleNode("VBMENU_DEMO_app");
        Win().tree_project.UserToggleNode("#CUSTMAS#");
        Win().tree_project.UserClickNode("#CUSTMAS#CUSTLST#");
        Win().tree2_project.UserClickNode("STAB#CUSTLST#Delivered");
      })
      .Do("Delivered Data", choose("projdmdet_popup_del_data"))
      .Check([] {
        ASSERT_NE(connections::dtdma_bs().Window(0), nullptr);
        EXPECT_EQ(connections::dtdma_bs().Window(0)->name(), "dtdma_bB");
        EXPECT_EQ(connections::dtrma_bs().Window(0), nullptr);
      })
      .Do("click Returned", [] { Win().tree2_project.UserClickNode("STAB#CUSTLST#Returned"); })
      .Do("Returned Data", choose("projdmdet_popup_ret_data"))
      .Check([] {
        ASSERT_NE(connections::dtrma_bs().Window(0), nullptr);
        EXPECT_EQ(connections::dtrma_bs().Window(0)->name(), "dtrma_bB");
      })
      // New Project: the New Project window, whatever node is selected.
      .Do("Projects tab", [] {
        Win().tab_design_tviews.UserSelect(1);
        Win().tree_avail_proj.UserClickNode("Av Projects#ClientAndServer#DEMO");
      })
      .Do("New Project", choose("projavail_popup_newproj"))
      .Check([] {
        ASSERT_NE(forms::ActiveForm(), nullptr);
        EXPECT_EQ(forms::ActiveForm()->name(), "new_project");
        EXPECT_EQ(Win().tree_avail_proj.SelectedItem()->Key(), "Av Projects#NewProject");
      })
      .Do("cancel", ClickOn("new_project", "com_cancel"))
      .Check([] { EXPECT_EQ(appservices::gVsProject, "DEMO"); });
  Start(user);
  connections::ResetDefineForms();
  const Rows words = Win().Actions();
  for (const char* word : {"DMDET_DEFINE_FORM", "DMDET_SELECT_CLIENT", "DMDET_DELIVERED_DATA", "DMDET_RETURNED_DATA",
                           "NEW_PROJECT"})
    EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word;
}

}  // namespace
}  // namespace project_manager::testing

