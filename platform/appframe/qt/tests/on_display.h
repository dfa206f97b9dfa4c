// What the windowed tests of the tool clients and the utility share: the
// test run again in a child process on a display of its own (Xvfb, xcb)
// where Xvfb is installed, and what a person sees of each window.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/appframe/script.h"
#include "platform/forms/qt/layout_check.h"

class QWidget;

namespace appframe {
struct HeadlessProgram;
}
namespace builder_app::testing {
class Person;
}

namespace appframe::qt::testing {

// Runs the current test alone in a child process on an Xvfb display of its
// own and checks that it passed there; true when it ran so (the caller
// returns). False, with the reason printed, when there is no Xvfb: the
// caller goes on in this process, offscreen. In the child it answers false.
// `managed`: with a window manager on the display where one is installed.
bool RanOnOwnDisplay(std::chrono::seconds limit, bool managed = true);

// `program --gui --journal JOURNAL` as a person starts it, with `person`'s
// steps begun from its event loop; the exit code, and the person's failure
// and unfinished steps are test failures.
int RunToolAsStarted(appframe::HeadlessProgram& program, const std::string& journal,
                     builder_app::testing::Person& person);

// The share of one processor that a program spends while a dialog of it
// is open and waits for the person: `arguments` (the program's path first,
// `--gui` among them) started in `folder` with `environment` on an Xvfb
// display of its own; the person presses `keys` (xdotool's key names, in
// turn) in the window whose title matches `frame` (a regular expression)
// until a window whose title matches `dialog` is shown; then the program's
// processor time (user and system) over two seconds of wall time, the
// dialog still open. nullopt, with `why`, where it cannot be measured (no
// Xvfb or no xdotool); a program or window that does not come is a test
// failure.
std::optional<double> ProcessorShareWithDialogOpen(const std::vector<std::string>& arguments,
                                                   const std::filesystem::path& folder,
                                                   const std::vector<std::pair<std::string, std::string>>& environment,
                                                   const std::string& frame, const std::vector<std::string>& keys,
                                                   const std::string& dialog, std::string& why);

class Looker;

// The steps of a script of user steps (appframe/script.h); a line that
// cannot be read is a test failure.
std::vector<appframe::ScriptStep> Steps(const std::string& text);

// Whether the window of form `form` is shown with the place and size the
// view gives it (a Looker looks at it then without waiting).
bool ShownWhole(const std::string& form);

// For each menu item of `items` (control names of the frame `frame_name`),
// in turn: the person opens it from the menu bar, looks at the dialog it
// opens and closes it with its Cancel button (OK where it has no Cancel,
// Escape where it has neither). A message box that comes instead is
// recorded in `boxes` ("<item>: <text>") and closed the same way.
void OpenEachAndClose(builder_app::testing::Person& person, Looker& looker, const std::string& frame_name,
                      const std::vector<std::string>& items, std::vector<std::string>& boxes);

// The windows a person has looked at: each window checked by the layout
// check of the Qt view every time it is looked at, with a screenshot of it
// ("<prefix>-<form>.png" in the build tree) the first time, and what a
// person could not read or reach in it, gathered over the run.
class Looker {
 public:
  Looker(std::string prefix, platform::forms::qt::LayoutRules rules);
  // Looks at the shown window of form `form` (nothing when not shown); a
  // window seen in several states (the pages of a tabbed dialog) names the
  // state in `state`, and is seen, and pictured, as "<form>-<state>".
  void Look(const std::string& form, const std::string& state = "");
  // The help window (the Qt view's "help_viewer") that F1 or a Help command
  // opened, read as a person reads it (from the look at the step after
  // theirs, as a step's look comes before it acts): looked at as a window is (on the
  // screen and in its middle, nothing cut off or covered, a picture
  // "<prefix>help-<state>"), then closed with its Close button.
  // "caption: text"; "no help window shown for <state>" when none came
  // (within 30 s). The page read is one shown after the help was asked
  // (ReadHelpOf): a window that still shows an earlier page is not it.
  std::string ReadHelp(const std::string& state);
  // For a step's look: when the step before was "key F1" or a help command
  // of a Help menu (Contents, Search, Index, Introduction and the like) or a
  // click on a window's Help button, reads the help window it opened (ReadHelp, its state the
  // window F1 was pressed in or the menu item) into help_read().
  void ReadHelpOf(const appframe::ScriptStep& step);
  const std::vector<std::string>& help_read() const { return help_read_; }
  // Every window looked at, in name order.
  std::vector<std::string> seen() const { return {seen_.begin(), seen_.end()}; }
  std::vector<std::string> faults() const { return {bad_.begin(), bad_.end()}; }
  // The texts of the labels shown in the windows looked at, by widget
  // ("FORM.control"), as last seen.
  const std::map<std::string, std::string>& labels() const { return labels_; }
  // The texts of the text fields shown, by widget, as first seen.
  const std::map<std::string, std::string>& first_texts() const { return first_texts_; }
  // Test failures for each of `forms` that was not looked at.
  void ExpectSeen(const std::vector<std::string>& forms) const;

 private:
  std::string prefix_;
  platform::forms::qt::LayoutRules rules_;
  std::string help_asked_, help_step_;
  // The help window's count of pages shown when the help was asked: the
  // page asked for is a later one.
  int help_pages_before_ = 0;
  std::vector<std::string> help_read_;
  std::set<std::string> seen_, bad_;
  std::map<std::string, std::string> labels_, first_texts_;
};

}  // namespace appframe::qt::testing
