// The scripted user of tests. Steps are queued, then Run() acts them in
// order; a modal wait (a modal form, a box, a dialog) takes its answer from
// the next step. Run fails (ScriptFailure) on a box nobody expected, a box
// whose text differs, steps left over, or a modal wait with no step left and
// no timer to wait for. While it lives it is the user agent of the run time.
// A program's scripted user runs on the real clock: its waits take real time
// and its dates are today's. A test asks for a manual clock, which is then
// the clock in force while the user lives.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/clock.h"
#include "platform/forms/runtime.h"
#include "platform/forms/types.h"

namespace platform::forms {

class Control;
class Form;
class ComboBox;
class ListBox;
class TextSurface;
class TabStrip;
class TabDialog;
class Grid;
class TreeView;
class Node;

// Asks a scripted user for a manual clock of its own, at tick 0 and the
// epoch: `ScriptedUser user{kManualClock};`.
struct ManualClockTag {};
inline constexpr ManualClockTag kManualClock{};

class ScriptedUser : public UserAgent {
 public:
  // On the clock in force (the real clock of a program).
  ScriptedUser();
  // On a manual clock of its own starting at tick 0.
  explicit ScriptedUser(ManualClockTag);
  // On `clock`, installed as the clock in force while the user lives.
  explicit ScriptedUser(ManualClock& clock);
  ~ScriptedUser() override;
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  // The manual clock; only a user made with one has it (std::logic_error).
  ManualClock& clock();

  // ---- steps -------------------------------------------------------------
  // Any action, described by `label` in failures.
  ScriptedUser& Do(std::string label, std::function<void()> action);
  // An action that waits for a message box (or a note) whose text begins
  // with `box_prefix`: when that box is shown before the action has begun
  // (the program was quicker than the script), the wait is already over
  // and the box goes to the step after it.
  ScriptedUser& DoAwaiting(std::string label, std::string box_prefix, std::function<void()> action);
  // An assertion run at this point of the script.
  ScriptedUser& Check(std::function<void()> check) { return Do("check", std::move(check)); }
  // Answers the next message box with `result`; its prompt must equal
  // `expected_prompt`.
  ScriptedUser& Answer(int result, std::string expected_prompt);
  // Same, when the prompt need only start with `prefix`.
  ScriptedUser& AnswerStartingWith(int result, std::string prefix);
  // Types `text` into the next input box and presses OK; its prompt must
  // equal `expected_prompt`.
  ScriptedUser& Input(std::string text, std::string expected_prompt);
  // Presses Cancel in the next input box.
  ScriptedUser& CancelInput(std::string expected_prompt);
  // Answers the next input box whatever its prompt: OK with `text`, or
  // Cancel when there is none.
  ScriptedUser& AnswerInput(std::optional<std::string> text);
  // Lets `ms` milliseconds of clock pass; due timers fire on the way.
  ScriptedUser& Wait(int ms);

  // A mouse click: MouseDown, the focus move, MouseUp, Click.
  ScriptedUser& Click(Control& control);
  ScriptedUser& DblClick(Control& control);
  // A right-button press and release (no Click).
  ScriptedUser& RightClick(Control& control);
  // A click on the form's own surface with `button`.
  ScriptedUser& ClickForm(Form& form, int button = vbLeftButton);
  // A click at (x, y) of the client area: on the front-most control there,
  // else on the form.
  ScriptedUser& ClickAt(Form& form, Twips x, Twips y, int button = vbLeftButton);
  // Types the characters into the focused control, key by key.
  ScriptedUser& Type(std::string text);
  // Presses one key with shift bits (vbShiftMask, vbCtrlMask, vbAltMask).
  ScriptedUser& Key(int code, int shift = 0);
  ScriptedUser& Tab() { return Key(vbKeyTab); }
  ScriptedUser& BackTab() { return Key(vbKeyTab, vbShiftMask); }
  ScriptedUser& Enter() { return Key(vbKeyReturn); }
  ScriptedUser& Escape() { return Key(vbKeyEscape); }
  // Opens the menus above `item` and chooses it.
  ScriptedUser& Menu(MenuItem& item);
  // Presses the shortcut of `item`.
  ScriptedUser& Shortcut(MenuItem& item);
  // Chooses `item` in the next popup menu (or nothing).
  ScriptedUser& ChoosePopup(MenuItem& item);
  ScriptedUser& DismissPopup();
  // Chooses in the next popup menu the item that `choose` picks from the
  // menu shown (nullptr: none); `label` names the step in failures.
  ScriptedUser& ChoosePopup(std::string label, std::function<MenuItem*(MenuItem&)> choose);
  // Presses the mouse on `source` at (press_x, press_y) within it and
  // releases it over `target` at (x, y) within the target. When the press
  // began a drag (DragMode vbAutomatic, or Drag vbBeginDrag in MouseDown)
  // the target gets DragOver and DragDrop; otherwise the source gets its
  // MouseUp and nothing is dropped.
  ScriptedUser& Drag(Control& source, Control& target, Twips x = 0, Twips y = 0, Twips press_x = 0,
                     Twips press_y = 0);
  // Same, released at (x, y) of `form`'s client area: the drop goes to the
  // front-most control there (coordinates within it), else to the form.
  ScriptedUser& DragTo(Control& source, Form& form, Twips x, Twips y, Twips press_x = 0, Twips press_y = 0);
  // The same in single steps: the press and first move on `source` (which
  // must begin a drag), moves over targets (DragOver with vbEnter, vbOver or
  // vbLeave), and the release over a target (DragDrop).
  ScriptedUser& BeginDrag(Control& source, Twips x = 0, Twips y = 0);
  ScriptedUser& DragOver(Control& target, Twips x, Twips y, int state = vbOver);
  ScriptedUser& Drop(Control& target, Twips x, Twips y);
  ScriptedUser& Drop(Form& target, Twips x, Twips y);
  // Single mouse events on a control, for presses held over moves.
  ScriptedUser& MouseDown(Control& control, int button, Twips x, Twips y);
  ScriptedUser& MouseMove(Control& control, int button, Twips x, Twips y);
  ScriptedUser& MouseUp(Control& control, int button, Twips x, Twips y);
  // The minimise, maximise and restore buttons of the window.
  ScriptedUser& SetWindowState(Form& form, int state);
  // The close box of the window.
  ScriptedUser& CloseBox(Form& form);
  // The window is closed from outside: vbAppWindows (the session ends) or
  // vbAppTaskManager.
  ScriptedUser& CloseFromOutside(Form& form, int mode);
  // Clicks the window's title bar.
  ScriptedUser& Activate(Form& form);
  ScriptedUser& ChooseItem(ComboBox& combo, int index);
  ScriptedUser& ChooseItem(ListBox& list, int index);
  ScriptedUser& DblChooseItem(ListBox& list, int index);
  // A use of a list's own-run scroll bar (ListBox::UserScrollBar).
  ScriptedUser& ScrollBar(ListBox& list, bool vertical, int code, int position = 0);
  // Likewise on a text surface's bar (TextSurface::UserScrollBar).
  ScriptedUser& ScrollBar(TextSurface& surface, bool vertical, int code, int position = 0);
  // A click on the picture of a list's item (not on its text).
  ScriptedUser& ClickItemPicture(ListBox& list, int index);
  ScriptedUser& ChooseTab(TabStrip& tabs, int index);
  ScriptedUser& ChooseTab(TabDialog& dialog, int tab);
  ScriptedUser& ClickCell(Grid& grid, int row, int col);
  ScriptedUser& DblClickCell(Grid& grid, int row, int col);
  ScriptedUser& ClickNode(TreeView& tree, std::string key);
  ScriptedUser& DblClickNode(TreeView& tree, std::string key);
  ScriptedUser& ToggleNode(TreeView& tree, std::string key);
  // Answers the next file dialog: fills the file name (and FileTitle) and
  // presses OK; `expected_title` empty: any title.
  ScriptedUser& ChooseFile(std::string file, std::string expected_title = {});
  // The same, leaving the open dialog's read-only box checked or not; the
  // step fails when the dialog shows no such box.
  ScriptedUser& ChooseFileReadOnly(std::string file, bool read_only, std::string expected_title = {});
  ScriptedUser& CancelFileDialog();
  ScriptedUser& ChooseColor(Color color);
  ScriptedUser& CancelColorDialog();

  // Runs `start` (if any) and then every step left; fails when steps remain
  // that nothing consumed.
  void Run(const std::function<void()>& start = {});
  // Steps not yet acted.
  std::size_t pending() const { return steps_.size(); }
  // Called after each action step with its label, also for the steps acted
  // inside a modal wait (a program takes its screenshots there).
  void AfterEachStep(std::function<void(const std::string& label)> hook) { after_step_ = std::move(hook); }

  // ---- UserAgent ---------------------------------------------------------
  int AnswerBox(const BoxRecord& box) override;
  std::optional<std::string> AnswerInput(std::string_view prompt, std::string_view title,
                                         std::string_view default_text) override;
  bool AnswerFileDialog(FileDialogRequest& request) override;
  bool AnswerColorDialog(ColorDialogRequest& request) override;
  MenuItem* AnswerPopup(MenuItem& menu) override;
  void Idle(std::string_view what) override;

 protected:
  enum class Kind { Action, Box, Input, FileDialog, ColorDialog, Popup };
  struct Step {
    Kind kind = Kind::Action;
    std::string label;
    std::function<void()> action;
    int result = 0;
    std::string expected;
    bool prefix = false;
    std::optional<std::string> text;
    std::function<bool(FileDialogRequest&)> file;
    std::function<bool(ColorDialogRequest&)> color;
    std::function<MenuItem*(MenuItem&)> popup;
    // An action that a box beginning with this text makes needless.
    std::optional<std::string> awaits;
  };
  ScriptedUser& Push(Step step);
  // Takes the next step, which must be of `kind`, for a box or dialog.
  Step Take(Kind kind, std::string_view what);
  void ActNext();

 private:
  std::unique_ptr<ManualClock> own_clock_;
  ManualClock* clock_;
  std::optional<ScopedClock> scoped_clock_;
  UserAgent* previous_agent_;
  std::deque<Step> steps_;
  std::function<void(const std::string&)> after_step_;
};

}  // namespace platform::forms
