// What a person sees wrong in a window as the Qt view draws it: the layout
// check of a program's windows. It looks at the real widgets of one open
// window (a top-level window or an MDI child window, as the renderer named
// them: the window after its form, each control's widget "<FORM>.<control>")
// and at the form behind it, and lists every violation:
//
//   - a control shown whose form hides it (Visible false, or on a page of a
//     tabbed dialog that is not shown);
//   - a control shown that does not lie whole inside its container, each
//     container up to the window, and the screen (it is cut off);
//   - two controls shown side by side in one container that overlap (by
//     more than the pixel that rounding the design's edges gives), unless
//     the window's definition stacks them on purpose (`LayoutRules::stacked`,
//     each pair with its reason); an MDI frame's client area, where its
//     child windows lie, counts as one of its controls;
//   - a command button shown with neither a caption nor a picture;
//   - a label whose text is drawn in the colour of its own background;
//   - a text field (text box, combo box) with no label beside it (to its
//     left on its row, or just above it), in no captioned frame and with no
//     check box or option button that switches it on to its left;
//   - a label that names something (its caption ends in ":") with no
//     control beside it (to its right on its row, or just below it) but
//     other such labels;
//   - a window that centres itself (`LayoutRules::centred`) whose middle is
//     not the screen's;
//   - a window that lies off the screen;
//   - an option button chosen though disabled, in a group whose other
//     options can be chosen, unless the window's definition keeps it so
//     on purpose (`LayoutRules::chosen_disabled`);
//   - a line of no length (a dot), a framed picture box with nothing in it;
//   - a caption drawn on a shape whose text crosses the edge of the
//     topmost shape beneath it.
//
// Another program's test uses it on each window its start-up opens, once the
// window is drawn:
//
//   #include "platform/forms/qt/layout_check.h"
//   namespace fqt = platform::forms::qt;
//   fqt::LayoutRules rules;
//   rules.stacked = {{"FRMMAIN", "picBack", "lblTitle", "the title is drawn on its picture"}};
//   rules.centred = {"FRMLOGIN"};
//   rules.screenshot_dir = SCREENSHOT_DIR;       // a folder in the build tree
//   for (const std::string& v : fqt::CheckLayout(window, rules)) ADD_FAILURE() << v;
//
// and links `platform_forms_qt_layout`. `CheckOpenWindows(rules)` checks
// every window shown at the time. Each check also writes a PNG of the window
// to `rules.screenshot_dir` (when set), named after the form.
#pragma once

#include <QRect>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

class QWidget;

namespace platform::forms::qt {

// Two controls of one window that lie over each other on purpose. The
// names are the form's and the controls' ("cmdOK", "optKind(2)"); "*" in a
// name stands for any run of characters ("*" alone for every window).
struct StackedOnPurpose {
  std::string form;
  std::string first;
  std::string second;
  std::string reason;
};

// A control of one window that its design lets its container cut off (a
// frame's top edge hidden above the window, say).
struct CutOnPurpose {
  std::string form;
  std::string control;
  std::string reason;
};

// An option button of one window that its design leaves chosen while it is
// disabled, beside options that can be chosen (a choice that OK ignores).
struct ChosenOnPurpose {
  std::string form;
  std::string control;
  std::string reason;
};

struct LayoutRules {
  std::vector<StackedOnPurpose> stacked;
  std::vector<CutOnPurpose> cut;
  std::vector<ChosenOnPurpose> chosen_disabled;
  // The forms whose windows open in the middle of the screen.
  std::set<std::string> centred;
  // Where each checked window's picture goes; none when empty.
  std::filesystem::path screenshot_dir;
  // A prefix for the pictures' names ("walk-"): "<prefix><FORM>.png".
  std::string screenshot_prefix;
};

// The violations of the shown window `window` (a QMainWindow or a
// QMdiSubWindow the renderer made), each "<FORM>.<control>: <what>" or
// "<FORM>: <what>"; empty when it is laid out whole.
std::vector<std::string> CheckLayout(QWidget* window, const LayoutRules& rules);

// Every window shown now: the top-level windows the renderer made and their
// MDI child windows, by form name.
std::vector<QWidget*> OpenWindows();

// The frame of `window`'s top-level window as the window manager gave it;
// the window itself where Qt does not know that frame yet (a frame that does
// not hold its window, 1 by 1 at its place, which Qt may report for long
// after the window manager has framed the window).
QRect KnownFrame(const QWidget* window);

// CheckLayout on every window shown now.
std::vector<std::string> CheckOpenWindows(const LayoutRules& rules);

// The shown window of the form `form` (its top-level window or its MDI
// child window); nullptr when it is not shown.
QWidget* ShownWindow(const std::string& form);

// Writes a PNG of `window` to `dir`/`name`.png; false when it cannot.
bool SaveWindowPicture(QWidget* window, const std::filesystem::path& dir, const std::string& name);

// Where the first thing drawn in `area` of `widget` stands, as a person sees
// it: the distance from the area's left edge to the first column, within
// `span` pixels, with a pixel darker than a light background (the mark
// before a list's line, the start of its text); -1 when none is.
int FirstDrawnColumn(QWidget* widget, const QRect& area, int span);

}  // namespace platform::forms::qt
