#include "platform/forms/user.h"

#include <cstdio>
#include <stdexcept>

#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/grid.h"
#include "platform/forms/menu.h"
#include "platform/forms/tree.h"
#include "platform/forms/internal.h"
#include "platform/forms/msgbox.h"

namespace platform::forms {

ScriptedUser::ScriptedUser() : clock_(nullptr), previous_agent_(CurrentUserAgent()) { SetUserAgent(this); }

ScriptedUser::ScriptedUser(ManualClockTag)
    : own_clock_(std::make_unique<ManualClock>()), clock_(own_clock_.get()), previous_agent_(CurrentUserAgent()) {
  scoped_clock_.emplace(clock_);
  SetUserAgent(this);
}

ScriptedUser::ScriptedUser(ManualClock& clock) : clock_(&clock), previous_agent_(CurrentUserAgent()) {
  scoped_clock_.emplace(clock_);
  SetUserAgent(this);
}

ManualClock& ScriptedUser::clock() {
  if (!clock_) throw std::logic_error("this scripted user runs on the real clock");
  return *clock_;
}

ScriptedUser::~ScriptedUser() {
  if (!steps_.empty())
    std::fprintf(stderr, "scripted user: %zu step(s) never run, the first: %s\n", steps_.size(),
                 platform::EscapeControlCharacters(steps_.front().label, false).c_str());
  SetUserAgent(previous_agent_);
  scoped_clock_.reset();
}

ScriptedUser& ScriptedUser::Push(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedUser& ScriptedUser::Do(std::string label, std::function<void()> action) {
  Step s;
  s.label = std::move(label);
  s.action = std::move(action);
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::DoAwaiting(std::string label, std::string box_prefix, std::function<void()> action) {
  Step s;
  s.label = std::move(label);
  s.action = std::move(action);
  s.awaits = std::move(box_prefix);
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::Answer(int result, std::string expected_prompt) {
  Step s;
  s.kind = Kind::Box;
  s.label = "answer " + std::string(ButtonName(result)) + " to \"" + expected_prompt + "\"";
  s.result = result;
  s.expected = std::move(expected_prompt);
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::AnswerStartingWith(int result, std::string prefix) {
  Answer(result, std::move(prefix));
  steps_.back().prefix = true;
  return *this;
}

ScriptedUser& ScriptedUser::Input(std::string text, std::string expected_prompt) {
  Step s;
  s.kind = Kind::Input;
  s.label = "input \"" + text + "\" to \"" + expected_prompt + "\"";
  s.text = std::move(text);
  s.expected = std::move(expected_prompt);
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::CancelInput(std::string expected_prompt) {
  Step s;
  s.kind = Kind::Input;
  s.label = "cancel input \"" + expected_prompt + "\"";
  s.expected = std::move(expected_prompt);
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::AnswerInput(std::optional<std::string> text) {
  Step s;
  s.kind = Kind::Input;
  s.label = text ? "input \"" + *text + "\"" : "cancel input";
  s.text = std::move(text);
  s.prefix = true;  // any prompt
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::Wait(int ms) {
  return Do("wait " + std::to_string(ms) + " ms", [this, ms] { internal::WaitClock(clock_, ms); });
}

void ScriptedUser::ActNext() {
  Step step = std::move(steps_.front());
  steps_.pop_front();
  if (step.kind != Kind::Action)
    throw ScriptFailure("step \"" + step.label + "\" is scripted, but nothing of that kind was shown");
  step.action();
  if (after_step_) after_step_(step.label);
}

void ScriptedUser::Run(const std::function<void()>& start) {
  if (start) start();
  while (!steps_.empty()) ActNext();
}

ScriptedUser::Step ScriptedUser::Take(Kind kind, std::string_view what) {
  if (steps_.empty()) throw ScriptFailure("unexpected " + std::string(what) + ": no step left");
  if (steps_.front().kind != kind)
    throw ScriptFailure("unexpected " + std::string(what) + ": the next step is \"" + steps_.front().label + "\"");
  Step step = std::move(steps_.front());
  steps_.pop_front();
  return step;
}

namespace {
void CheckText(const std::string& expected, bool prefix, std::string_view actual, std::string_view what) {
  bool ok = prefix ? actual.substr(0, expected.size()) == expected : actual == expected;
  if (!ok)
    throw ScriptFailure(std::string(what) + " shows \"" + std::string(actual) + "\", the script expected \"" +
                        expected + "\"" + (prefix ? " at its start" : ""));
}
}  // namespace

int ScriptedUser::AnswerBox(const BoxRecord& box) {
  // The box that the next step would wait for came before that step began.
  if (!steps_.empty() && steps_.front().awaits && box.prompt.rfind(*steps_.front().awaits, 0) == 0) steps_.pop_front();
  Step step = Take(Kind::Box, "message box \"" + box.prompt + "\"");
  CheckText(step.expected, step.prefix, box.prompt, "the message box");
  return step.result;
}

std::optional<std::string> ScriptedUser::AnswerInput(std::string_view prompt, std::string_view, std::string_view) {
  Step step = Take(Kind::Input, "input box \"" + std::string(prompt) + "\"");
  CheckText(step.expected, step.prefix, prompt, "the input box");
  return step.text;
}

bool ScriptedUser::AnswerFileDialog(FileDialogRequest& request) {
  Step step = Take(Kind::FileDialog, "file dialog");
  return step.file(request);
}

bool ScriptedUser::AnswerColorDialog(ColorDialogRequest& request) {
  Step step = Take(Kind::ColorDialog, "colour dialog");
  return step.color(request);
}

MenuItem* ScriptedUser::AnswerPopup(MenuItem& menu) {
  Step step = Take(Kind::Popup, "popup menu");
  return step.popup(menu);
}

void ScriptedUser::Idle(std::string_view what) {
  if (!steps_.empty()) {
    ActNext();
    return;
  }
  if (!internal::AdvanceToNextTimer(clock_))
    throw ScriptFailure("deadlock: the program waits for " + std::string(what) +
                        ", no scripted step is left and no timer is enabled");
}

}  // namespace platform::forms

// ---- control steps --------------------------------------------------------------

namespace platform::forms {

namespace {
std::string Name(const Control& c) { return c.form().name() + "." + c.DisplayName(); }
}  // namespace

ScriptedUser& ScriptedUser::Click(Control& c) {
  return Do("click " + Name(c), [&c] { c.UserClick(); });
}

ScriptedUser& ScriptedUser::DblClick(Control& c) {
  return Do("double click " + Name(c), [&c] { c.UserDblClick(); });
}

ScriptedUser& ScriptedUser::RightClick(Control& c) {
  return Do("right click " + Name(c), [&c] { c.UserClick(vbRightButton); });
}

namespace {
void ClickOnForm(Form& f, int button) { internal::ClickForm(f, button); }
}  // namespace

ScriptedUser& ScriptedUser::ClickForm(Form& f, int button) {
  return Do("click form " + f.name(), [&f, button] { ClickOnForm(f, button); });
}

ScriptedUser& ScriptedUser::ClickAt(Form& f, Twips x, Twips y, int button) {
  return Do("click " + f.name() + " at " + std::to_string(x) + "," + std::to_string(y), [&f, x, y, button] {
    if (Control* c = f.ControlAt(x, y)) c->UserClick(button, 0, x - c->FormLeft(), y - c->FormTop());
    else ClickOnForm(f, button);
  });
}

ScriptedUser& ScriptedUser::Type(std::string text) {
  return Do("type \"" + text + "\"", [text] { internal::TypeText(text); });
}

ScriptedUser& ScriptedUser::Key(int code, int shift) {
  return Do("key " + std::to_string(code) + (shift ? "," + std::to_string(shift) : ""), [code, shift] {
    int ascii = 0;
    if (code == vbKeyReturn) ascii = 13;
    else if (code == vbKeyEscape) ascii = 27;
    else if (code == vbKeyBack) ascii = 8;
    else if (code == vbKeySpace) ascii = 32;
    else if (code >= '0' && code <= '9') ascii = code;
    else if (code >= 'A' && code <= 'Z') ascii = (shift & vbShiftMask) ? code : code + 32;
    internal::DeliverKey(code, shift, ascii);
  });
}

ScriptedUser& ScriptedUser::Menu(MenuItem& item) {
  return Do("menu " + item.name(), [&item] { item.UserChoose(); });
}

ScriptedUser& ScriptedUser::Shortcut(MenuItem& item) {
  return Do("shortcut of " + item.name(), [&item] { item.UserShortcut(); });
}

ScriptedUser& ScriptedUser::ChoosePopup(MenuItem& item) {
  Step s;
  s.kind = Kind::Popup;
  s.label = "popup choice " + item.name();
  s.popup = [&item](MenuItem&) { return &item; };
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::ChoosePopup(std::string label, std::function<MenuItem*(MenuItem&)> choose) {
  Step s;
  s.kind = Kind::Popup;
  s.label = std::move(label);
  s.popup = std::move(choose);
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::DismissPopup() {
  Step s;
  s.kind = Kind::Popup;
  s.label = "dismiss popup";
  s.popup = [](MenuItem&) -> MenuItem* { return nullptr; };
  return Push(std::move(s));
}

namespace {

bool PressForDrag(Control& source, Twips x, Twips y) { return internal::PressForDrag(source, x, y); }

Control& Dragged(std::string_view what) {
  Control* source = DragSource();
  if (!source) throw ScriptFailure(std::string(what) + ": nothing is being dragged");
  return *source;
}

template <class Target>
void DropOn(Control& source, Target& target, Twips x, Twips y) {
  internal::DropOn(source, target, x, y);
}

}  // namespace

ScriptedUser& ScriptedUser::Drag(Control& source, Control& target, Twips x, Twips y, Twips press_x, Twips press_y) {
  return Do("drag " + Name(source) + " to " + Name(target), [&source, &target, x, y, press_x, press_y] {
    if (PressForDrag(source, press_x, press_y)) DropOn(source, target, x, y);
    else source.UserRelease(vbLeftButton, 0, press_x, press_y);
  });
}

ScriptedUser& ScriptedUser::DragTo(Control& source, Form& form, Twips x, Twips y, Twips press_x, Twips press_y) {
  return Do("drag " + Name(source) + " to " + form.name(), [&source, &form, x, y, press_x, press_y] {
    if (!PressForDrag(source, press_x, press_y)) {
      source.UserRelease(vbLeftButton, 0, press_x, press_y);
      return;
    }
    if (Control* c = form.ControlAt(x, y)) DropOn(source, *c, x - c->FormLeft(), y - c->FormTop());
    else DropOn(source, form, x, y);
  });
}

ScriptedUser& ScriptedUser::BeginDrag(Control& source, Twips x, Twips y) {
  return Do("begin drag of " + Name(source), [&source, x, y] {
    if (!PressForDrag(source, x, y)) throw ScriptFailure("pressing " + Name(source) + " began no drag");
  });
}

ScriptedUser& ScriptedUser::DragOver(Control& target, Twips x, Twips y, int state) {
  return Do("drag over " + Name(target), [&target, x, y, state] {
    Control& source = Dragged("drag over " + Name(target));
    target.RaiseWith(target.DragOver, "DragOver", std::to_string(state), source, x, y, state);
  });
}

ScriptedUser& ScriptedUser::Drop(Control& target, Twips x, Twips y) {
  return Do("drop on " + Name(target), [&target, x, y] {
    Control& source = Dragged("drop on " + Name(target));
    source.Drag(vbEndDrag);
    target.Raise(target.DragDrop, "DragDrop", source, x, y);
  });
}

ScriptedUser& ScriptedUser::Drop(Form& target, Twips x, Twips y) {
  return Do("drop on " + target.name(), [&target, x, y] {
    Control& source = Dragged("drop on " + target.name());
    source.Drag(vbEndDrag);
    target.Raise(target.DragDrop, "DragDrop", source, x, y);
  });
}

ScriptedUser& ScriptedUser::MouseDown(Control& c, int button, Twips x, Twips y) {
  return Do("mouse down on " + Name(c), [&c, button, x, y] { c.UserPress(button, 0, x, y); });
}

ScriptedUser& ScriptedUser::MouseMove(Control& c, int button, Twips x, Twips y) {
  return Do("mouse move on " + Name(c), [&c, button, x, y] {
    if (!c.Reachable()) throw ScriptFailure("the mouse cannot reach " + Name(c));
    c.RaiseWith(c.MouseMove, "MouseMove", std::to_string(button), button, 0, x, y);
  });
}

ScriptedUser& ScriptedUser::MouseUp(Control& c, int button, Twips x, Twips y) {
  return Do("mouse up on " + Name(c), [&c, button, x, y] { c.UserRelease(button, 0, x, y); });
}

ScriptedUser& ScriptedUser::SetWindowState(Form& f, int state) {
  return Do("window state " + std::to_string(state) + " of " + f.name(), [&f, state] {
    if (!f.Loaded() || !f.Visible()) throw ScriptFailure("cannot size " + f.name() + ": not shown");
    if ((state == vbMinimized && !f.MinButton) || (state == vbMaximized && !f.MaxButton))
      throw ScriptFailure(f.name() + " has no button for window state " + std::to_string(state));
    f.SetWindowState(state);
  });
}

ScriptedUser& ScriptedUser::CloseBox(Form& f) {
  return Do("close box of " + f.name(), [&f] {
    if (!f.Loaded() || !f.Visible()) throw ScriptFailure("cannot close " + f.name() + ": not shown");
    if (!f.ControlBox || f.BorderStyle == 0) throw ScriptFailure("cannot close " + f.name() + ": it has no close box");
    if (Form* modal = internal::TopModal(); modal && modal != &f && modal != f.mdi_parent())
      throw ScriptFailure("cannot close " + f.name() + ": the modal form " + modal->name() + " is open");
    f.Close();
  });
}

ScriptedUser& ScriptedUser::CloseFromOutside(Form& f, int mode) {
  return Do("close " + f.name() + " with mode " + std::to_string(mode), [&f, mode] {
    if (mode != vbAppWindows && mode != vbAppTaskManager)
      throw ScriptFailure("close from outside: mode " + std::to_string(mode) + " is not an outside reason");
    if (f.Loaded()) f.Unload(mode);
  });
}

ScriptedUser& ScriptedUser::Activate(Form& f) {
  return Do("activate " + f.name(), [&f] { ActivateForm(f); });
}

ScriptedUser& ScriptedUser::ChooseItem(ComboBox& combo, int index) {
  return Do("choose item " + std::to_string(index) + " of " + Name(combo), [&combo, index] { combo.UserChoose(index); });
}

ScriptedUser& ScriptedUser::ChooseItem(ListBox& list, int index) {
  return Do("choose item " + std::to_string(index) + " of " + Name(list), [&list, index] { list.UserClickItem(index); });
}

namespace {
std::string BarStep(bool vertical, const std::string& name, int code, int position) {
  return std::string(vertical ? "vertical" : "horizontal") + " bar of " + name + ": code " + std::to_string(code) +
         " at " + std::to_string(position);
}
}  // namespace

ScriptedUser& ScriptedUser::ScrollBar(ListBox& list, bool vertical, int code, int position) {
  return Do(BarStep(vertical, Name(list), code, position),
            [&list, vertical, code, position] { list.UserScrollBar(vertical, code, position); });
}

ScriptedUser& ScriptedUser::ScrollBar(TextSurface& surface, bool vertical, int code, int position) {
  return Do(BarStep(vertical, Name(surface), code, position),
            [&surface, vertical, code, position] { surface.UserScrollBar(vertical, code, position); });
}

ScriptedUser& ScriptedUser::DblChooseItem(ListBox& list, int index) {
  return Do("double click item " + std::to_string(index) + " of " + Name(list), [&list, index] {
    list.UserClickItem(index);
    if (list.Reachable() && index < list.ListCount()) list.UserSecondClickItem(index);
  });
}

ScriptedUser& ScriptedUser::ClickItemPicture(ListBox& list, int index) {
  return Do("click the picture of item " + std::to_string(index) + " of " + Name(list),
            [&list, index] { list.UserClickItemPicture(index); });
}

ScriptedUser& ScriptedUser::ChooseTab(TabStrip& tabs, int index) {
  return Do("choose tab " + std::to_string(index) + " of " + Name(tabs), [&tabs, index] { tabs.UserSelect(index); });
}

ScriptedUser& ScriptedUser::ChooseTab(TabDialog& dialog, int tab) {
  return Do("choose tab " + std::to_string(tab) + " of " + Name(dialog), [&dialog, tab] { dialog.UserSelect(tab); });
}

ScriptedUser& ScriptedUser::ClickCell(Grid& grid, int row, int col) {
  return Do("click cell " + std::to_string(row) + "," + std::to_string(col) + " of " + Name(grid),
            [&grid, row, col] { grid.UserClickCell(row, col); });
}

ScriptedUser& ScriptedUser::DblClickCell(Grid& grid, int row, int col) {
  return Do("double click cell " + std::to_string(row) + "," + std::to_string(col) + " of " + Name(grid),
            [&grid, row, col] {
              grid.UserClickCell(row, col);
              grid.Raise(grid.DblClick, "DblClick");
            });
}

ScriptedUser& ScriptedUser::ClickNode(TreeView& tree, std::string key) {
  return Do("click node " + key + " of " + Name(tree), [&tree, key] { tree.UserClickNode(key); });
}

ScriptedUser& ScriptedUser::DblClickNode(TreeView& tree, std::string key) {
  return Do("double click node " + key + " of " + Name(tree), [&tree, key] { tree.UserDblClickNode(key); });
}

ScriptedUser& ScriptedUser::ToggleNode(TreeView& tree, std::string key) {
  return Do("toggle node " + key + " of " + Name(tree), [&tree, key] { tree.UserToggleNode(key); });
}

ScriptedUser& ScriptedUser::ChooseFile(std::string file, std::string expected_title) {
  Step s;
  s.kind = Kind::FileDialog;
  s.label = "choose file " + file;
  s.file = [file, expected_title](FileDialogRequest& r) {
    if (!expected_title.empty() && r.title != expected_title)
      throw ScriptFailure("file dialog titled \"" + r.title + "\", the script expected \"" + expected_title + "\"");
    r.file_name = file;
    return true;
  };
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::ChooseFileReadOnly(std::string file, bool read_only, std::string expected_title) {
  Step s;
  s.kind = Kind::FileDialog;
  s.label = "choose file " + file + (read_only ? " read-only" : " not read-only");
  s.file = [file, read_only, expected_title](FileDialogRequest& r) {
    if (!expected_title.empty() && r.title != expected_title)
      throw ScriptFailure("file dialog titled \"" + r.title + "\", the script expected \"" + expected_title + "\"");
    if (r.save || (r.flags & kFileHideReadOnly) || !(r.flags & kFileReadOnly))
      throw ScriptFailure("file dialog \"" + r.title + "\" shows no read-only box");
    r.file_name = file;
    r.flags = read_only ? (r.flags | kFileReadOnly) : (r.flags & ~kFileReadOnly);
    return true;
  };
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::CancelFileDialog() {
  Step s;
  s.kind = Kind::FileDialog;
  s.label = "cancel file dialog";
  s.file = [](FileDialogRequest&) { return false; };
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::ChooseColor(Color color) {
  Step s;
  s.kind = Kind::ColorDialog;
  s.label = "choose colour " + std::to_string(color);
  s.color = [color](ColorDialogRequest& r) {
    r.color = color;
    return true;
  };
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::CancelColorDialog() {
  Step s;
  s.kind = Kind::ColorDialog;
  s.label = "cancel colour dialog";
  s.color = [](ColorDialogRequest&) { return false; };
  return Push(std::move(s));
}

}  // namespace platform::forms
