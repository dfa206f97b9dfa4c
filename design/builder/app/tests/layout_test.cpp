// Every window of ornave --gui as a person sees it: the builder's start path
// on a demo folder laid out as `make demo` lays it out, walked with the
// mouse and the keyboard (the designer's walk, walk.script; the guided tour,
// tour.script; the windows of the menus, windows.script; the find windows
// of a design module's windows, modules.script), and before each
// step every window shown is checked by the Qt view's layout check
// (platform/forms/qt/layout_check.h): its controls whole inside their
// containers and the screen, no two overlapping but those stacked on
// purpose, no blank button, a label beside each text field, and the windows
// that centre themselves in the middle of the screen; a start aid shows the
// texts of all its pages in one size, and its titles, headings and overview
// labels; the tour's welcome pages their texts and their buttons. Under Xvfb where it is
// installed, else offscreen. A run leaves a picture of each window in the
// build tree (screenshots/layout-*.png).
#include <gtest/gtest.h>

#include <map>

#include <QCoreApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTabBar>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "design/builder/app/in_windows.h"
#include "design/builder/app/tests/demo_walk.h"
#include "design/builder/app/tests/person.h"
#include "design/builder/app/tests/x_display.h"
#include "design/builder/find/tests/find_window_layout.h"
#include "design/builder/guide/tour_window.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/project_files/generation_status.h"
#include "platform/appframe/script.h"
#include "platform/base/text.h"
#include "platform/forms/qt/layout_check.h"
#include "platform/forms/qt/renderer.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace builder_app::testing {
namespace {

namespace fqt = platform::forms::qt;

std::vector<fqt::StackedOnPurpose> WithFindWindows(std::vector<fqt::StackedOnPurpose> v) {
  v.insert(v.end(), find::testing::kFindWindowStacked.begin(), find::testing::kFindWindowStacked.end());
  return v;
}

// Controls that a window's definition lays over each other on purpose (and
// those of the find windows' template).
const std::vector<fqt::StackedOnPurpose> kStacked = WithFindWindows({
    {"*", "pan_comm*", "pan_comm*",
     "the maintenance windows' two button rows lie in one place; the command-button setting brings one to the front"},
    {"MAINMENU", "percent_ind", "status_bar_info", "the progress gauge is shown over the status text while work goes on"},
    {"*_tviews", "com_split", "*", "the explorers' split bar lies over the edges of the panes it divides, to be grabbed there"},
    {"tfkma_mB", "key_frame", "pan_browse", "the browse buttons' panel stands on the key frame"},
    {"stbma_mB", "key_frame", "pan_browse", "the browse buttons' panel stands on the key frame"},
    {"mtbma_mB", "key_frame", "pan_browse", "the browse buttons' panel stands on the key frame"},
    {"mtbma_mB", "key_frame", "attr_frame", "the key frame's bottom edge lies on the attributes' top edge"},
    {"vwtma_mB", "key_frame", "pan_browse", "the browse buttons' panel stands on the key frame"},
    {"dict_tviews", "frame_*", "frame_tree_*", "each pane's title frame laps over the top edge of its tree's frame"},
    {"guided_tour", "w_*", "*", "the workflow diagram: each box a shape (some stacked as a pile) with its caption on it"},
    {"guided_tour", "t_w_*", "*", "the captions of the workflow diagram lie on its boxes, and the hands that click them"},
    {"guided_tour", "lbl_*", "hand_*", "a caption of the diagram with the hand that clicks it over it"},
    {"guided_tour", "*_info*", "hand_cre_*", "an activity's steps with the hand that starts the activity over them"},
    {"guided_tour", "*_goto*", "hand_*_goto*", "a step with the hand that goes to it over it"},
    {"*_aid", "frame_step*", "com_oview",
     "a start aid's Show Step Overview button is the window's own, in its pages' row of buttons, raised over the page"},
    {"*_aid", "frame_step*", "frame_oview",
     "a start aid's step overview, shown, lies over the right of the page until Uncover widens the window beside it"},
    {"guide_form*", "shp_*", "*", "the related workflow diagram: each object a shape or a pile of shapes, its caption on or beside it"},
    {"guide_form*", "hand_*", "*", "each object of the related workflow diagram with its caption under the hand that clicks it"},
    {"guide_form*", "t_*", "*", "the captions of the related workflow diagram on their objects"},
    {"guide_form*", "line_*", "line_*", "the lines of the related workflow diagram meet at the objects that they join"},
    {"guide_form*", "frame_border", "*", "the thin rectangle that frames the related workflow diagram"},
    {"*", "t_com_surrounding", "*",
     "the area round a window's buttons (Related Tables, Define Form, View Columns, the data forms) lies beneath them"},
    {"tfkat_ub", "lblErrorMessage", "panErrorMessage",
     "the error message's label reaches into the top edge of its field's panel, as the window's design places them"},
});

// Controls whose design lets their container cut them off.
const std::vector<fqt::CutOnPurpose> kCut = {
    {"wflow_topic_info", "frame_explain", "the frame's top edge lies above the window, so that only its sides show"},
    {"*legend", "Frame1", "a legend's frame begins above the window, so that its top edge does not show"},
    {"tabma_mB", "key_frame", "the key frame's top edge lies above the window, so that only its sides and bottom show"},
    {"mtbma_mB", "pan_comm_*", "the rows of command buttons reach a little past the window's right edge"},
};

// The options that a window keeps chosen while they are disabled.
const std::vector<fqt::ChosenOnPurpose> kChosenDisabled = {
    {"sel_project", "opt_recent",
     "with no recent project Open Recent Project stays chosen, disabled: OK makes no choice until another is chosen"},
};

// The windows that centre themselves on the screen as they load.
const std::set<std::string> kCentred = {
    "start_mini",     // Select Dataset, the start aid
    "Signin",         // Open Dataset
    "start_form",     // the splash window
    "enter_builder",  // Workflow Information
    "avail_help",     // Available Help
    "hlp_about",      // About
    "new_project",    // New Project
    "sel_project",    // Select Project
    "open_proj",      // Open Project
    "del_proj",       // Delete Project
    "prj_progress",   // Code Generation Status
    "curr_tables",    // Current Settings
    "color_options",  // Color Options
    "wolk_options",   // Options
    "def_form",       // Define Form of a new module
    "proj_setup",     // Project Options
    "projmdi_opt",    // Project MDI Form Options
    "proj_split",     // Copy and Split Project
    "open_vb",        // Open Visual Basic while generating
    "runvbexe",       // Run VB EXE File
    "addmod_wizard",  // Add Existing Design Module
    "dm_prop",        // a design module's properties
    "form_fldmt",     // Form Field Attribute
    "newcon_wizard",  // Define a New Design Module Connection
    "select_crit",    // Selection Criteria
    "srv_referenced_from",  // where a server COM object is referenced
    "sproj_dsource",  // Server Package Datasource
    "odbc_login",     // Connect to Data Source
    // Add Local Workspace to Dictionary OLE Server; Guide Me from a modal
    // window; the Guide Me topics and the hints of the two managers.
    "addtloc_wizard", "guide_form_modal", "guide_projman", "guide_dictman", "prjexpl_hint", "dictman_hint",
};

struct Walk {
  std::set<std::string> seen;  // the windows checked
  std::set<std::string> bad;   // what was wrong in them
  std::map<std::string, std::string> labels;  // "form.control": the text last shown
  std::map<std::string, std::set<std::string>> kept_in_front_of;  // modal window: the windows it stayed before
  std::map<std::string, std::string> button_fonts;  // "form.control": the size its caption was last drawn in
};

// The size a control's text is drawn in: pixels and stretch.
std::string TextSizeOf(const QWidget* c) {
  const QFont f = c->font();
  return std::to_string(f.pixelSize()) + " px, stretch " +
         std::to_string(f.stretch() == QFont::AnyStretch ? 100 : f.stretch());
}

// A start aid shown in `w` with its pages' texts in more than one size, or
// its bold texts, and the tour's welcome pages with their texts or their
// buttons so: one line each, naming the sizes and the controls.
std::vector<std::string> TextsInTwoSizes(QWidget* w) {
  const std::string form = w->objectName().toStdString();
  auto size_of = [](QWidget* c) { return TextSizeOf(c); };
  // The tour's welcome pages: the title block in the size of the page in
  // front, the row of buttons in one size.
  if (form == "guided_tour") {
    QWidget* welcome = w->findChild<QWidget*>("guided_tour.frame_welcome");
    if (!welcome || !welcome->isVisible()) return {};
    std::vector<std::string> bad;
    std::map<std::string, std::string> sizes;  // size: texts
    for (QLabel* l : welcome->findChildren<QLabel*>())
      if (l->isVisible() && !l->text().isEmpty()) sizes[size_of(l)] += " " + l->objectName().toStdString();
    std::map<std::string, std::string> buttons;
    for (QAbstractButton* b : welcome->findChildren<QAbstractButton*>())
      if (b->isVisible() && qobject_cast<QPushButton*>(b)) buttons[size_of(b)] += " " + b->objectName().toStdString();
    for (const auto& [what, by_size] : {std::pair{"texts", &sizes}, std::pair{"buttons", &buttons}}) {
      if (by_size->size() < 2) continue;
      std::string line = std::string("guided_tour.frame_welcome: its ") + what + " in " +
                         std::to_string(by_size->size()) + " sizes:";
      for (const auto& [size, names] : *by_size) line += " [" + size + ":" + names + "]";
      bad.push_back(line);
    }
    return bad;
  }
  if (form.size() < 4 || form.compare(form.size() - 4, 4, "_aid") != 0) return {};
  // A start aid: the texts of all its pages, shown or not yet, in one size,
  // and its titles, headings and overview labels in one size.
  std::vector<std::string> bad;
  std::map<std::string, std::map<std::string, std::string>> sizes;  // role: size: labels
  for (QLabel* l : w->findChildren<QLabel*>()) {
    const std::string label = l->objectName().toStdString();
    if (l->text().isEmpty() || label.rfind(form + ".", 0) != 0) continue;
    const bool bold = label.find("_title") != std::string::npos || label.find("_head") != std::string::npos ||
                      label.find(".oview_step") != std::string::npos;
    sizes[bold ? "titles, headings and overview labels" : "texts"][size_of(l)] += " " + label.substr(form.size() + 1);
  }
  for (const auto& [role, by_size] : sizes) {
    if (by_size.size() < 2) continue;
    std::string line = form + ": its " + role + " in " + std::to_string(by_size.size()) + " sizes:";
    for (const auto& [size, labels] : by_size) line += " [" + size + ":" + labels + "]";
    bad.push_back(line);
  }
  return bad;
}

// Walks `script` at ornave --gui's windows on the demo folder laid out in
// `tmp`; before each step every window shown is checked, and pictured the
// first time it is seen.
void WalkAndCheckIn(const std::filesystem::path& tmp, const std::string& script_name, const std::string& stem,
                    bool tour, Walk& walk, bool real_input = false) {
  fqt::EnsureApplication(true);
  if (real_input && !UseRealInput(true)) std::cout << "the mouse and the keys straight to Qt: no X display or no xdotool\n";
  std::istringstream script(ReadText(SourceDir() / "design" / "builder" / "app" / script_name));
  std::vector<appframe::ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(appframe::ParseScript(script, steps, error)) << error;
  if (tour) guide::InstallGuidedTour();

  Person person;
  // The tab that a step chose: its window is pictured at the first step
  // after it that finds the tab shown.
  std::optional<appframe::ScriptStep> tab_step;
  DoScript(person, steps, [&walk, stem, &tab_step](const appframe::ScriptStep& step) {
    if (tab_step) {
      const appframe::ScriptStep& t = *tab_step;
      QWidget* strip = WidgetOf(t.at.form, t.at.control);
      auto* bar = qobject_cast<QTabBar*>(strip);
      if (!bar && strip) bar = strip->findChild<QTabBar*>("tabs");
      QWidget* w = fqt::ShownWindow(t.at.form);
      if (bar && w && bar->tabText(bar->currentIndex()).remove('&') == QString::fromStdString(t.text_arg)) {
        fqt::SaveWindowPicture(w, SCREENSHOT_DIR, "layout-" + stem + "-" + t.at.form + "-tab-" + t.text_arg);
        tab_step.reset();
      }
    }
    if (step.verb == "tab") tab_step = step;
    std::vector<QPointer<QWidget>> open;
    for (QWidget* w : fqt::OpenWindows()) open.emplace_back(w);
    for (const QPointer<QWidget>& shown : open) {
      // A window just shown on a busy machine may not have its size from
      // the window manager yet (its frame 1 by 1 at its place): it is
      // looked at once it has.
      for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
           shown && shown->isVisible() && shown->window()->frameGeometry().width() <= 1 &&
           std::chrono::steady_clock::now() < until;)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
      if (!shown) continue;
      QWidget* w = shown;
      fqt::LayoutRules rules;
      rules.stacked = kStacked;
      rules.cut = kCut;
      rules.chosen_disabled = kChosenDisabled;
      rules.centred = kCentred;
      const std::string form = w->objectName().toStdString();
      if (walk.seen.insert(form).second) {
        rules.screenshot_dir = SCREENSHOT_DIR;
        rules.screenshot_prefix = "layout-" + stem + "-";
      } else {
        // A window is centred as it opens; the person may move it later.
        rules.centred.clear();
      }
      for (const std::string& b : fqt::CheckLayout(w, rules)) walk.bad.insert(b);
      for (const std::string& b : TextsInTwoSizes(w)) walk.bad.insert(b);
      for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisible()) walk.labels[l->objectName().toStdString()] = l->text().toStdString();
      for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->isVisible() && !b->text().isEmpty()) walk.button_fonts[b->objectName().toStdString()] = TextSizeOf(b);
      if (w->isModal() && w->windowHandle())
        if (QWindow* parent = w->windowHandle()->transientParent())
          for (QWidget* o : fqt::OpenWindows())
            if (o->windowHandle() == parent) walk.kept_in_front_of[form].insert(o->objectName().toStdString());
    }
  });
  {
    mainwindow::MainMenu frame;
    person.Begin();
    EXPECT_EQ(RunInWindows(frame, (tmp / ("journal-" + stem + ".txt")).string()), 0);
    EXPECT_EQ(person.failure(), "");
    EXPECT_TRUE(person.done());
    project_files::ResetPrjProgress();
  }
  UseRealInput(false);
}

// The same on a demo folder of its own.
void WalkAndCheck(const std::string& script_name, const std::string& stem, bool tour, Walk& walk,
                  bool real_input = false) {
  platform::testing::TempDir tmp;
  DemoFolder folder(tmp.path());
  ASSERT_TRUE(folder.ok());
  WalkAndCheckIn(tmp.path(), script_name, stem, tour, walk, real_input);
}

std::string Lines(const std::set<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "  " + l + "\n";
  return out;
}

void ExpectSeenAndWhole(const Walk& walk, const std::vector<std::string>& windows) {
  for (const std::string& w : windows) EXPECT_TRUE(walk.seen.count(w)) << w << " was never shown";
  EXPECT_TRUE(walk.bad.empty()) << walk.bad.size() << " faults in the windows:\n" << Lines(walk.bad);
}

TEST(LayoutInWindowsTest, TheWindowsOfTheDesignersWalk) {
  if (RanOnOwnDisplay(std::chrono::seconds(400))) return;
  Walk walk;
  WalkAndCheck("walk.script", "walk", false, walk);
  ExpectSeenAndWhole(walk, {"start_mini", "sel_project", "new_project", "enter_builder", "MAINMENU", "domma_mB",
                            "lotma_mB", "locma_mB", "tabma_mB", "dict_tviews", "colma_mB", "tpkma_bB", "tfkma_mB",
                            "vwtma_mB", "newmod_wizard", "def_form", "design_tviews", "prj_progress"});
}

TEST(LayoutInWindowsTest, TheWindowsOfTheGuidedTour) {
  if (RanOnOwnDisplay(std::chrono::seconds(400))) return;
  Walk walk;
  WalkAndCheck("tour.script", "tour", true, walk);
  ExpectSeenAndWhole(walk, {"guided_tour", "new_project", "newmod_wizard", "show_com_object", "wflow_topic_info"});
}

TEST(LayoutInWindowsTest, TheWindowsOfTheMenus) {
  if (RanOnOwnDisplay(std::chrono::seconds(400))) return;
  Walk walk;
  WalkAndCheck("windows.script", "menus", false, walk, true);
  ExpectSeenAndWhole(walk, {"start_mini", "Signin", "sel_project", "enter_builder", "MAINMENU", "hlp_about",
                            "wolk_options", "color_options", "open_proj", "del_proj", "domma_mB", "fmtfi_sB", "rswfi_sB", "vwtma_mB",
                            "tabfi_sB", "colma_mB", "domfi_sB", "lotfi_sB", "curr_tables"});
  // The design database is a file: the Options' data source names it once,
  // before the DBMS.
  const std::string source = walk.labels["wolk_options.datasource_name"];
  EXPECT_TRUE(source.find("KIVROD.MDB") != std::string::npos && source.ends_with(", SQLite")) << source;
}

TEST(LayoutInWindowsTest, TheFindWindowsOfADesignModule) {
  if (RanOnOwnDisplay(std::chrono::seconds(400))) return;
  Walk walk;
  WalkAndCheck("modules.script", "modules", false, walk, true);
  ExpectSeenAndWhole(walk, {"newmod_wizard", "design_tviews", "cmdma_mB", "confi_sB", "mtbma_mB", "frmma_bB",
                            "frmam_uB", "cmdfi_sB"});
}

TEST(LayoutInWindowsTest, TheWindowsOfTheProjectMenu) {
  if (RanOnOwnDisplay(std::chrono::seconds(400))) return;
  Walk walk;
  WalkAndCheck("project.script", "project", false, walk, true);
  ExpectSeenAndWhole(walk, {"proj_setup", "projmdi_opt", "proj_split", "runvbexe", "addmod_wizard", "dm_prop",
                            "form_fldmt", "newcon_wizard", "open_vb", "prj_progress"});
}

TEST(LayoutInWindowsTest, TheWindowsOfServerObjectsAndTheirClients) {
  if (RanOnOwnDisplay(std::chrono::seconds(400))) return;
  Walk walk;
  WalkAndCheck("servers.script", "servers", false, walk, true);
  ExpectSeenAndWhole(walk, {"srv_referenced_from", "select_crit", "show_com_object", "sproj_dsource", "form_fldmt",
                            "dm_prop", "srv_des_aid", "srv_legend", "cli_legend", "dict_legend", "web_des_aid",
                            "web_legend"});
}

// Make VB EXE File has a window of its own only for a Visual Basic 4
// project, which New Project no longer makes: the project that ornave
// --script makes first is turned into one, as an older installation left
// it, and the walk opens it again.
TEST(LayoutInWindowsTest, TheMakeWindowOfAVisualBasic4Project) {
  if (RanOnOwnDisplay(std::chrono::seconds(400))) return;
  platform::testing::TempDir tmp;
  DemoFolder folder(tmp.path());
  ASSERT_TRUE(folder.ok());
  const std::filesystem::path ornave = std::filesystem::path(PRAVIK_BUILD_DIR) / "design" / "builder" / "app" / "ornave";
  const std::string script = (SourceDir() / "design" / "builder" / "app" / "vb4project.script").string();
  const platform::testing::ProgramResult made =
      platform::testing::RunProgram({ornave.string(), "--script", script}, tmp.path());
  ASSERT_EQ(made.rc, 0) << made.err << made.out;
  std::filesystem::path main_form;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder.Dir("PROJ"), ec))
    if (platform::ToUpperAscii(e.path().filename().string()) == "VB4PM.FRM") main_form = e.path();
  ASSERT_FALSE(main_form.empty()) << "no VB4PM.FRM in " << folder.Dir("PROJ");
  std::string text = ReadText(main_form);
  const std::string from = "Const CurrVBversion = \"VB432\"";
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << main_form;
  text.replace(at, from.size(), "Const CurrVBversion = \"VB4\"");
  ASSERT_TRUE(platform::WriteFileAtomically(main_form, text));
  Walk walk;
  WalkAndCheckIn(tmp.path(), "makevbexe.script", "makevbexe", false, walk, true);
  ExpectSeenAndWhole(walk, {"makevbexe"});
}

// The windows of the Dictionary menu that the walks above leave, and the
// windows they open.
TEST(LayoutInWindowsTest, TheWindowsOfTheDictionary) {
  if (RanOnOwnDisplay(std::chrono::seconds(400))) return;
  Walk walk;
  WalkAndCheck("dictionary.script", "dictionary", false, walk, true);
  ExpectSeenAndWhole(walk, {"fmtma_mB", "vwtma_mB", "vwcma_bB", "vwcat_uB", "vwcrt_bB", "tfkma_mB", "tfkat_ub"});
}

// The windows of a design module's parts and connections that the walks
// above leave; a module's properties and Define Form reached by their
// shortcuts, with the Design menu not opened since the module was made.
TEST(LayoutInWindowsTest, TheWindowsOfADesignModulesParts) {
  if (RanOnOwnDisplay(std::chrono::seconds(400))) return;
  Walk walk;
  WalkAndCheck("parts.script", "parts", false, walk, true);
  ExpectSeenAndWhole(walk, {"tlcma_mB", "rswfi_sB", "msgms_mB", "addtloc_wizard", "mtbma_mB", "mtbma_m1", "def_form",
                            "form_fldmt", "dm_prop", "conma_mB", "dtdma_bB", "dtcon_ub"});
  // Delivering Data's "Define Cons&tant..." in the size of the window's
  // other buttons, not squeezed into its button.
  ASSERT_TRUE(walk.button_fonts.count("dtdma_bB.ComDefConst"));
  EXPECT_EQ(walk.button_fonts["dtdma_bB.ComDefConst"], walk.button_fonts["dtdma_bB.com_skip_value"]);
}

// The windows of the View and Help menus, the guide and hint windows, and
// the start-up's own. The walk signs in through the driver's login window
// (after cancelling it once); the password typed there is in no file the
// run leaves (journal, settings, databases).
TEST(LayoutInWindowsTest, TheWindowsOfTheViewAndHelpMenusAndTheGuides) {
  if (RanOnOwnDisplay(std::chrono::seconds(400))) return;
  Walk walk;
  platform::testing::TempDir tmp;
  {
    DemoFolder folder(tmp.path());
    ASSERT_TRUE(folder.ok());
    WalkAndCheckIn(tmp.path(), "view.script", "view", false, walk, true);
  }
  ExpectSeenAndWhole(walk, {"start_form", "guide_form_modal", "avail_help", "Signin", "odbc_login", "tbar_button_drag",
                            "prjexpl_hint", "guide_projman", "guide_form", "dictman_hint", "guide_dictman",
                            "curr_db_view", "wflow2_aid", "wflow_aid", "dict_aid"});
  // The login window stays in front of the sign-in that asked for it.
  EXPECT_EQ(walk.kept_in_front_of["odbc_login"], std::set<std::string>{"Signin"});
  EXPECT_TRUE(std::filesystem::exists(tmp.path() / ("journal-view.txt")));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp.path())) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(ReadText(entry.path()).find("Walk-Pass-4711"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
}  // namespace builder_app::testing
