// Every window of ornave --gui as a person sees it: the builder's start path
// on a demo folder laid out as `make demo` lays it out, walked with the
// mouse and the keyboard (the designer's walk, walk.script; the guided tour,
// tour.script; the windows of the menus, windows.script; the find windows
// of a design module's windows, modules.script), and before each
// step every window shown is checked by the Qt view's layout check
// (platform/forms/qt/layout_check.h): its controls whole inside their
// containers and the screen, no two overlapping but those stacked on
// purpose, no blank button, a label beside each text field, and the windows
// that centre themselves in the middle of the screen. Under Xvfb where it is
// installed, else offscreen. A run leaves a picture of each window in the
// build tree (screenshots/layout-*.png).
#include <gtest/gtest.h>

#include <QWidget>

#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "design/builder/app/in_windows.h"
#include "design/builder/app/tests/demo_walk.h"
#include "design/builder/app/tests/person.h"
#include "design/builder/app/tests/x_display.h"
#include "design/builder/guide/tour_window.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/project_files/generation_status.h"
#include "platform/appframe/script.h"
#include "platform/forms/qt/layout_check.h"
#include "platform/forms/qt/renderer.h"
#include "platform/testing/testing.h"

namespace builder_app::testing {
namespace {

namespace fqt = platform::forms::qt;

// Controls that a window's definition lays over each other on purpose.
const std::vector<fqt::StackedOnPurpose> kStacked = {
    {"*", "pan_comm*", "pan_comm*",
     "the maintenance windows' two button rows lie in one place; the command-button setting brings one to the front"},
    {"MAINMENU", "percent_ind", "status_bar_info", "the progress gauge is shown over the status text while work goes on"},
    {"*_tviews", "com_split", "*", "the explorers' split bar lies over the edges of the panes it divides, to be grabbed there"},
    {"tfkma_mB", "key_frame", "pan_browse", "the browse buttons' panel stands on the key frame"},
    {"stbma_mB", "key_frame", "pan_browse", "the browse buttons' panel stands on the key frame"},
    {"design_tviews", "frame_proj_man", "*", "the Project Manager's frame is the ground its trees, options and buttons stand on"},
    {"dict_tviews", "frame_*", "frame_tree_*", "each pane's title frame laps over the top edge of its tree's frame"},
    {"guided_tour", "w_*", "*", "the workflow diagram: each box a shape (some stacked as a pile) with its caption on it"},
    {"guided_tour", "t_w_*", "*", "the captions of the workflow diagram lie on its boxes, and the hands that click them"},
    {"guided_tour", "lbl_*", "hand_*", "a caption of the diagram with the hand that clicks it over it"},
    {"guided_tour", "*_info*", "hand_cre_*", "an activity's steps with the hand that starts the activity over them"},
    {"guided_tour", "*_goto*", "hand_*_goto*", "a step with the hand that goes to it over it"},
    {"*_sB", "picture_hide_buttons", "com_*", "the find windows' picture box covers the buttons that only the keys press"},
    {"*_sB", "t_com_surrounding", "*", "the area round a find window's buttons lies beneath them and the list's edge"},
    {"*_sB", "t_tsel*", "Pan_tsel*", "a find window's selection label reaches into the top edge of its box's panel"},
    {"tfkat_ub", "lblErrorMessage", "panErrorMessage",
     "the error message's label reaches into the top edge of its field's panel, as the window's design places them"},
};

// Controls whose design lets their container cut them off.
const std::vector<fqt::CutOnPurpose> kCut = {
    {"wflow_topic_info", "frame_explain", "the frame's top edge lies above the window, so that only its sides show"},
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
    "prj_progress",   // Code Generation Status
    "curr_tables",    // Current Settings
    "color_options",  // Color Options
    "wolk_options",   // Options
    // Add Local Workspace to Dictionary OLE Server; Guide Me from a modal
    // window; the Guide Me topics and the hints of the two managers.
    "addtloc_wizard", "guide_form_modal", "guide_projman", "guide_dictman", "prjexpl_hint", "dictman_hint",
};

struct Walk {
  std::set<std::string> seen;  // the windows checked
  std::set<std::string> bad;   // what was wrong in them
};

// Walks `script` at ornave --gui's windows; before each step every window
// shown is checked, and pictured the first time it is seen.
void WalkAndCheck(const std::string& script_name, const std::string& stem, bool tour, Walk& walk,
                  bool real_input = false) {
  fqt::EnsureApplication(true);
  if (real_input && !UseRealInput(true)) std::cout << "the mouse and the keys straight to Qt: no X display or no xdotool\n";
  platform::testing::TempDir tmp;
  DemoFolder folder(tmp.path());
  ASSERT_TRUE(folder.ok());
  std::istringstream script(ReadText(SourceDir() / "design" / "builder" / "app" / script_name));
  std::vector<appframe::ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(appframe::ParseScript(script, steps, error)) << error;
  if (tour) guide::InstallGuidedTour();

  Person person;
  DoScript(person, steps, [&walk, stem](const appframe::ScriptStep&) {
    for (QWidget* w : fqt::OpenWindows()) {
      fqt::LayoutRules rules;
      rules.stacked = kStacked;
      rules.cut = kCut;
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
    }
  });
  {
    mainwindow::MainMenu frame;
    person.Begin();
    EXPECT_EQ(RunInWindows(frame, (tmp / "journal.txt").string()), 0);
    EXPECT_EQ(person.failure(), "");
    EXPECT_TRUE(person.done());
    project_files::ResetPrjProgress();
  }
  UseRealInput(false);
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
}

TEST(LayoutInWindowsTest, TheFindWindowsOfADesignModule) {
  if (RanOnOwnDisplay(std::chrono::seconds(400))) return;
  Walk walk;
  WalkAndCheck("modules.script", "modules", false, walk, true);
  ExpectSeenAndWhole(walk, {"newmod_wizard", "design_tviews", "cmdma_mB", "confi_sB", "mtbma_mB", "frmma_bB",
                            "frmam_uB", "cmdfi_sB"});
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
// above leave.
TEST(LayoutInWindowsTest, TheWindowsOfADesignModulesParts) {
  if (RanOnOwnDisplay(std::chrono::seconds(400))) return;
  Walk walk;
  WalkAndCheck("parts.script", "parts", false, walk, true);
  ExpectSeenAndWhole(walk, {"tlcma_mB", "msgms_mB", "addtloc_wizard", "mtbma_mB", "mtbma_m1", "stbma_mB", "stbma_m1",
                            "frmma_bB", "frmas_uB", "frmrt_bB", "conma_mB", "dtdma_bB", "dtcon_ub"});
}

// The windows of the View and Help menus, the guide and hint windows, and
// the start-up's own.
TEST(LayoutInWindowsTest, TheWindowsOfTheViewAndHelpMenusAndTheGuides) {
  if (RanOnOwnDisplay(std::chrono::seconds(400))) return;
  Walk walk;
  WalkAndCheck("view.script", "view", false, walk, true);
  ExpectSeenAndWhole(walk, {"start_form", "guide_form_modal", "avail_help", "Signin", "odbc_login", "tbar_button_drag",
                            "prjexpl_hint", "guide_projman", "guide_form", "dictman_hint", "guide_dictman",
                            "curr_db_view"});
}

}  // namespace
}  // namespace builder_app::testing
