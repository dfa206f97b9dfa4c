// Forms and the control base. A form is a class derived from Form whose
// controls are members constructed with the form (see README.md):
//
//   class FrmItem : public Form {
//    public:
//     TextBox txtKey{this, "txtKey"};
//     CommandButton cmdSave{this, "cmdSave"};
//     FrmItem() : Form("frmItem") { cmdSave.Click += [this] { Save(); }; }
//   };
//
// Every event raised is journalled as "<form>.<control>.<event>".
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/forms/event.h"
#include "platform/forms/internal.h"
#include "platform/forms/runtime.h"
#include "platform/forms/types.h"

namespace platform::forms {

class Form;
class MdiForm;
class MenuItem;
class CommandButton;

// What raises events: journals "<source>.<name>[ detail]" and runs the
// handlers. Nothing is raised after End.
class EventSource {
 public:
  virtual ~EventSource() = default;
  template <class E, class... B>
  void Raise(const E& event, std::string_view name, B&&... args) {
    if (!Journalled(name, {})) return;
    Raising raising(this);
    event.Invoke(std::forward<B>(args)...);
  }
  template <class E, class... B>
  void RaiseWith(const E& event, std::string_view name, std::string_view detail, B&&... args) {
    if (!Journalled(name, detail)) return;
    Raising raising(this);
    event.Invoke(std::forward<B>(args)...);
  }
  // True while a handler of one of this source's own events runs.
  bool InOwnEvent() const { return raising_ > 0; }

 protected:
  // Journals the event; false when events are no longer raised.
  virtual bool Journalled(std::string_view event, std::string_view detail) const = 0;

 private:
  struct Raising {
    explicit Raising(EventSource* s) : source(s) { ++source->raising_; }
    ~Raising() { --source->raising_; }
    Raising(const Raising&) = delete;
    Raising& operator=(const Raising&) = delete;
    EventSource* source;
  };
  int raising_ = 0;
};

class Control : public EventSource {
 public:
  // `index` >= 0 makes the control an element of the control array `name`.
  Control(Form* form, std::string name, int index = -1);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  int index() const { return index_; }
  Form& form() const { return *form_; }
  // "name" or "name(index)".
  std::string DisplayName() const;
  // What the kind is called ("TextBox", "Label" ...).
  virtual std::string_view Kind() const = 0;

  // ---- model -------------------------------------------------------------
  Twips Left = 0, Top = 0, Width = 0, Height = 0;
  Color BackColor = vbButtonFace;
  Color ForeColor = vbButtonText;
  class Font Font;
  // Controls of one window with the same group name are drawn in one size:
  // where this machine's font is wider than the design's, the smallest any
  // of them needs to show its text (texts side by side in two sizes
  // otherwise). Empty: the control is fitted alone.
  std::string FontGroup;
  std::string Tag;
  std::string ToolTipText;
  int MousePointer = vbDefault;
  int HelpContextID = 0;
  int TabIndex = 0;
  bool TabStop = true;
  int DragMode = 0;  // vbManual or vbAutomatic
  Picture DragIcon;
  // Where the pointer holds DragIcon while the control is dragged, in
  // pixels from the picture's upper-left corner; a negative value stands the
  // picture to the right of or below the pointer, and with
  // `less_caption_height` the picture stands a window caption's height lower
  // still. Unset: the pointer holds the picture at its centre.
  struct DragHotSpot {
    int x = 0, y = 0;
    bool less_caption_height = false;
    bool operator==(const DragHotSpot&) const = default;
  };
  std::optional<DragHotSpot> DragIconHotSpot;
  // How far, in pixels in x or in y, the pointer moves from a press with
  // the left button held before the moves are reported as MouseMove (a
  // drag's beginning); -1: the window layer's own drag distance.
  int DragDistance = -1;

  // The control inside which this one sits (a frame, panel, picture box or
  // tabbed dialog); nullptr: the form. `tab_page` is the page of a tabbed
  // dialog.
  Control* container() const { return container_; }
  int tab_page() const { return tab_page_; }
  void SetContainer(Control* container, int tab_page = -1);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool e);

  void Move(Twips left, Twips top, Twips width = -1, Twips height = -1);
  // Nothing to draw without a renderer.
  void Refresh() {}
  // vbBringToFront or vbSendToBack among the controls of its form.
  void ZOrder(int position = vbBringToFront);
  int z() const { return z_; }

  // Whether the kind can ever hold the focus (labels, frames, panels,
  // images, shapes, menus and timers never do).
  virtual bool Focusable() const { return false; }
  // Visible and enabled up to the form (which must be shown and enabled),
  // and on the shown page of a tabbed dialog.
  bool Reachable() const;
  // Gives the focus to the control; error 5 when it cannot take it.
  void SetFocus();
  bool HasFocus() const;
  // The selected text of an editing control (text and combo boxes); error
  // 438 on any other kind.
  virtual std::string SelText() const;
  virtual void SetSelText(std::string_view text);
  // Manual dragging: vbBeginDrag starts dragging this control (a drop then
  // goes where the mouse is released), vbEndDrag / vbCancelDrag stop it.
  void Drag(int action = 1);
  // The position on the form: Left and Top plus those of its containers.
  Twips FormLeft() const;
  Twips FormTop() const;

  // ---- events ------------------------------------------------------------
  Event<> Click, DblClick, GotFocus, LostFocus;
  Event<int&, int> KeyDown, KeyUp;  // key code (0 drops it), shift
  Event<int&> KeyPress;             // character code (0 drops it)
  Event<int, int, Twips, Twips> MouseDown, MouseUp, MouseMove;  // button, shift, x, y
  // The pointer has gone from over the control: to its container, another
  // control or window, or off the program's windows (a view that follows
  // the pointer raises it).
  Event<> MouseLeave;
  Event<Control&, Twips, Twips> DragDrop;  // source, x, y
  Event<Control&, Twips, Twips, int> DragOver;                   // source, x, y, state

  // ---- what the user does (the scripted user calls these) ----------------
  // A mouse press and release with `button`: MouseDown, the focus move,
  // MouseUp, Click (see README.md for when Click is dropped).
  virtual void UserClick(int button = vbLeftButton, int shift = 0, Twips x = 0, Twips y = 0);
  virtual void UserDblClick();
  // The user's press: checks that the control can be clicked, activates its
  // form, raises MouseDown and moves the focus. True when the control then
  // has the focus (or never takes it).
  bool UserPress(int button = vbLeftButton, int shift = 0, Twips x = 0, Twips y = 0);
  void UserRelease(int button = vbLeftButton, int shift = 0, Twips x = 0, Twips y = 0);
  // A laid-out control (width and height set) can be clicked only where it
  // is in the client area and not covered: ScriptFailure otherwise. (x, y)
  // within the control; (0, 0) tests its centre.
  void CheckUncovered(Twips x, Twips y) const;

  // A key pressed while this control has the focus (after the form's key
  // preview); the default handles Space on buttons and typing in editors.
  virtual void UserKeyPress(int ascii) {}
  virtual void UserKeyDown(int code, int shift) {}

 protected:
  bool Journalled(std::string_view event, std::string_view detail) const override;
  // A form starts every load from its controls as they were at its first
  // load (the design values): each kind names its own values with Keep.
  virtual void KeepDesign() {}
  template <class... T>
  void Keep(T&... fields) {
    restores_.push_back([&fields..., saved = std::make_tuple(fields...)] { std::tie(fields...) = saved; });
  }
  // Runs after the values are restored.
  void OnRestore(std::function<void()> f) { restores_.push_back(std::move(f)); }

 private:
  friend class Form;
  Form* form_;
  std::string name_;
  int index_;
  Control* container_ = nullptr;
  int tab_page_ = -1;
  bool visible_ = true;
  bool enabled_ = true;
  int z_ = 0;
  std::vector<std::function<void()>> restores_;
  void CaptureDesign();
  void RestoreDesign();
};

// A set of controls sharing a name, addressed by index. Elements are made
// with Load (at design time too: the declared indexes) and looked up with
// operator[] (error 340 for a missing element).
template <class T>
class ControlArray {
 public:
  ControlArray(Form* form, std::string name);
  ~ControlArray();
  ControlArray(const ControlArray&) = delete;
  ControlArray& operator=(const ControlArray&) = delete;
  T& Load(int index) {
    DropRetired();
    if (elements_.count(index)) RaiseError(kErrObjectAlreadyLoaded, name_ + "(" + std::to_string(index) + ")");
    auto& slot = elements_[index];
    slot = std::make_unique<T>(form_, name_, index);
    for (auto& w : wiring_) w(*slot);
    return *slot;
  }
  // Error 365 when the element is in one of its own events (its Click that
  // unloads it, say): the run time still uses it when the handler returns.
  void Unload(int index) {
    auto it = elements_.find(index);
    if (it == elements_.end()) RaiseError(kErrControlArrayElement, name_ + "(" + std::to_string(index) + ")");
    if (it->second->InOwnEvent()) RaiseError(kErrCantUnloadHere, name_ + "(" + std::to_string(index) + ")");
    elements_.erase(it);
  }
  T& operator[](int index) const {
    auto it = elements_.find(index);
    if (it == elements_.end()) RaiseError(kErrControlArrayElement, name_ + "(" + std::to_string(index) + ")");
    return *it->second;
  }
  bool Exists(int index) const { return elements_.count(index) != 0; }
  int Count() const { return static_cast<int>(elements_.size()); }
  int LBound() const { return elements_.empty() ? 0 : elements_.begin()->first; }
  int UBound() const { return elements_.empty() ? 0 : elements_.rbegin()->first; }
  // Applies `wire` to every element, now and when loaded later (the shared
  // event handlers of the array; the element's index() tells which).
  void Wire(std::function<void(T&)> wire) {
    for (auto& [i, e] : elements_) wire(*e);
    wiring_.push_back(std::move(wire));
  }
  template <class F>
  void ForEach(F f) const {
    for (auto& [i, e] : elements_) f(*e);
  }

 private:
  Form* form_;
  std::string name_;
  std::map<int, std::unique_ptr<T>> elements_;
  std::vector<std::function<void(T&)>> wiring_;
  std::vector<int> design_;  // the elements there at the form's first load
  std::vector<std::unique_ptr<T>> retired_;  // dropped while in their own events
  int hook_ = 0;
  void DropRetired() {
    retired_.erase(std::remove_if(retired_.begin(), retired_.end(), [](const auto& e) { return !e->InOwnEvent(); }),
                   retired_.end());
  }
};

class Form : public EventSource {
 public:
  explicit Form(std::string name, MdiForm* mdi_parent = nullptr);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& name() const { return name_; }
  MdiForm* mdi_parent() const { return mdi_parent_; }
  // The window's handle: a number unique to this form object.
  long hWnd() const { return hwnd_; }
  bool IsMdiChild() const { return mdi_parent_ != nullptr; }
  virtual bool IsMdiFrame() const { return false; }

  // ---- model -------------------------------------------------------------
  std::string Caption;
  std::string Tag;
  Twips Left = 0, Top = 0, Width = 4800, Height = 3600;
  // The window's frame: Width - ScaleWidth and Height - ScaleHeight.
  Twips BorderWidth = 120, BorderHeight = 405;
  Color BackColor = vbButtonFace;
  Color ForeColor = vbWindowText;
  class Font Font;
  bool KeyPreview = false;
  // The window frame: 0 none, 1 fixed single, 2 sizable, 3 fixed dialog.
  // Without a control box the user has no close box; the buttons decide
  // whether the user can minimise or maximise.
  int BorderStyle = 2;
  bool ControlBox = true, MinButton = true, MaxButton = true;
  // A help button in the window's caption, asked of the window manager
  // (one that lacks the protocol draws none): pressed, it starts the
  // context-help mode (EnterContextHelp).
  bool ContextHelpButton = false;
  int HelpContextID = 0;
  int MousePointer = vbDefault;
  Picture Icon;
  // A window the program may show while a modal dialog is open (a log of
  // what the dialog's work reports), the input staying with the dialog;
  // any other modeless Show then is error 401.
  bool ShowsBesideModal = false;
  // Files dragged from outside the program may be dropped on the window
  // (the drop is taken and nothing is done with the files).
  bool AcceptsDroppedFiles = false;
  // Such a window while a modal dialog is open.
  bool BesideModal() const;
  // A window that shows without taking the activation or the focus (a
  // tip): Show only makes it visible, in front of the program's windows
  // (in the work area of its owner, OwnerForm, where that is an MDI frame),
  // and raises no Activate, Deactivate, GotFocus or LostFocus; it is never
  // the active form nor the next window activated, and lies in no window
  // order (WindowsFrontToBack).
  bool ShowsWithoutActivation = false;

  Twips ScaleWidth() const { return Width - BorderWidth; }
  Twips ScaleHeight() const { return Height - BorderHeight; }
  // Sets the outer size so that the client area is w x h.
  void SetClientSize(Twips w, Twips h);
  // Fixed metrics of the form's font (see printer.h).
  Twips TextWidth(std::string_view text) const;
  Twips TextHeight(std::string_view text) const;

  int WindowState() const { return window_state_; }
  void SetWindowState(int state);
  void Move(Twips left, Twips top = -1, Twips width = -1, Twips height = -1);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e) { enabled_ = e; }

  // ---- life cycle ----------------------------------------------------------
  bool Loaded() const { return loaded_; }
  bool Visible() const { return visible_; }
  // Loads the form (Load event) when it is not loaded.
  void Load();
  // Loads, shows and activates the form; a modal show returns when the form
  // is hidden or unloaded.
  void Show(int style = vbModeless);
  void Hide();
  // QueryUnload then Unload; false when either cancelled.
  virtual bool Unload(int mode = vbFormCode);
  bool Modal() const { return modal_; }
  // The window that this one stays in front of while it is shown modally;
  // nullptr: the window in front when it is shown.
  Form* OwnerForm() const { return owner_; }
  void SetOwnerForm(Form* owner) { owner_ = owner; }
  // The user's close box.
  bool Close() { return Unload(vbFormControlMenu); }

  // ---- controls ------------------------------------------------------------
  const std::vector<Control*>& Controls() const { return controls_; }
  // The control `name` (element `index` of an array); nullptr when none.
  Control* Find(std::string_view name, int index = -1) const;
  // Same, error 730 when none.
  Control& Ctl(std::string_view name, int index = -1) const;
  // The control with the focus on this form (kept while the form is
  // inactive); nullptr for none.
  Control* ActiveControl() const { return active_control_; }
  // Controls in tab order: TabIndex, then declaration order.
  std::vector<Control*> TabOrder() const;
  // The next tab stop after `from` (backwards with `back`); nullptr: none.
  Control* NextTabStop(Control* from, bool back = false) const;
  // The controls from back to front.
  std::vector<Control*> ZOrderList() const;
  // The front-most shown control (not a menu or timer) under the point
  // (x, y) of the client area; a control inside a container is in front of
  // it. nullptr: the form itself.
  Control* ControlAt(Twips x, Twips y) const;
  // Activates the form (error 5 when it is hidden or disabled).
  void SetFocus();
  // vbBringToFront: to the front of its windows (of the MDI children for a
  // child), which activates it; vbSendToBack: behind them. Nothing while the
  // form is not shown.
  void ZOrder(int position = vbBringToFront);
  // Draws the form at once where a renderer draws it; nothing otherwise.
  void Refresh();
  // The visible enabled button marked Default / Cancel.
  CommandButton* DefaultButton() const;
  CommandButton* CancelButton() const;

  // Pops up `menu` (a menu of any form) at the mouse; the chosen item's
  // Click runs before PopupMenu returns.
  void PopupMenu(MenuItem& menu, int flags = vbPopupMenuLeftButton);

  // Runs `hook` at every load before the Load event: with true at the first
  // load, with false at the later ones (control arrays drop the elements
  // loaded at run time). Returns an id for RemoveLoadHook.
  int AddLoadHook(std::function<void(bool first)> hook);
  void RemoveLoadHook(int id);

  // ---- events --------------------------------------------------------------
  Event<> LoadEvent, Activate, Deactivate, Resize;
  Event<bool&, int> QueryUnload;  // cancel, unload mode
  Event<bool&> UnloadEvent;       // cancel
  Event<int&, int> KeyDown, KeyUp;
  Event<int&> KeyPress;
  Event<int, int, Twips, Twips> MouseDown, MouseUp, MouseMove;
  Event<> Click, DblClick;
  Event<Control&, Twips, Twips> DragDrop;
  Event<Control&, Twips, Twips, int> DragOver;
  // The press of the context-help mode on this window: the control or menu
  // item pressed, nullptr for the window's own surface.
  Event<Control*> ContextHelp;

  bool Journalled(std::string_view event, std::string_view detail) const override;

 protected:
  // Runs QueryUnload with `mode`; true when nobody cancelled.
  bool AskQueryUnload(int mode);
  // Runs the Unload event and drops the form; false when cancelled.
  bool FinishUnload();

 private:
  friend class Control;
  friend class MdiForm;
  friend void End();
  friend void internal::Activate(Form*);
  friend void internal::FocusTo(Control*, int);
  friend void internal::ResetForms();
  std::string name_;
  MdiForm* mdi_parent_;
  long hwnd_ = 0;
  std::vector<Control*> controls_;
  Control* active_control_ = nullptr;
  int window_state_ = vbNormal;
  bool enabled_ = true;
  bool loaded_ = false;
  bool visible_ = false;
  bool modal_ = false;
  Form* owner_ = nullptr;
  std::vector<std::function<void()>> restores_;  // empty until the first load
  std::map<int, std::function<void(bool)>> load_hooks_;
  int next_hook_ = 0;
  int next_z_ = 0, low_z_ = 0;
};

// An MDI frame: the main window whose client area holds MDI child forms.
class MdiForm : public Form {
 public:
  explicit MdiForm(std::string name);
  bool IsMdiFrame() const override { return true; }
  // The active child; nullptr when none is open.
  Form* ActiveForm() const;
  std::vector<Form*> Children() const;  // loaded children, front first
  // Arranges the visible children: vbCascade, vbTileHorizontal,
  // vbTileVertical, vbArrangeIcons.
  void Arrange(int how);
  // Client area left by the aligned picture boxes and the status bar.
  Twips ClientWidth() const;
  Twips ClientHeight() const;
  // Frame QueryUnload, each child's QueryUnload (mode 4; any refusal keeps
  // everything open), the children's Unload, then the frame's Unload.
  bool Unload(int mode = vbFormCode) override;
};

template <class T>
ControlArray<T>::ControlArray(Form* form, std::string name) : form_(form), name_(std::move(name)) {
  hook_ = form_->AddLoadHook([this](bool first) {
    if (first) {
      design_.clear();
      for (auto& [i, e] : elements_) design_.push_back(i);
      return;
    }
    DropRetired();
    for (auto it = elements_.begin(); it != elements_.end();) {
      if (std::find(design_.begin(), design_.end(), it->first) != design_.end()) {
        ++it;
        continue;
      }
      // An element whose own event reloads the form leaves the array now
      // and is freed once that event is over.
      if (it->second->InOwnEvent()) retired_.push_back(std::move(it->second));
      it = elements_.erase(it);
    }
  });
}

template <class T>
ControlArray<T>::~ControlArray() {
  form_->RemoveLoadHook(hook_);
}

// The control being dragged (Drag vbBeginDrag or DragMode automatic), if any.
Control* DragSource();

// ---- context help ---------------------------------------------------------
// The mode in which a person asks for help on what they point at next (the
// question-mark pointer where windows are drawn): the next press on a
// control, a menu item or a window's surface is not what it would be, but
// raises that window's ContextHelp and ends the mode. Escape ends it with
// nothing raised.
void EnterContextHelp();
void LeaveContextHelp();
bool InContextHelp();

namespace internal {
// A person's drag: the press with `button` on `source` at (x, y) within it
// that may begin a drag (DragMode vbAutomatic, or Drag vbBeginDrag in
// MouseDown or on the first move with the button held: MouseDown, then
// MouseMove); true when `source` is then being dragged.
bool PressForDrag(Control& source, Twips x, Twips y, int shift = 0, int button = vbLeftButton);
// The first move with `button` held after a press at (x, y): at the press
// point, or just past the control's own drag distance in x.
void FirstHeldMove(Control& source, Twips x, Twips y, int shift = 0, int button = vbLeftButton);
// The release of a drag over `target` at (x, y) within it: the drag ends,
// the target gets DragOver (vbEnter) unless the mouse entered it already
// (`entered`), then DragDrop.
void DropOn(Control& source, Control& target, Twips x, Twips y, bool entered = false);
void DropOn(Control& source, Form& target, Twips x, Twips y, bool entered = false);
// A click with `button` on the form's own surface at (x, y): the form is
// activated, MouseDown, MouseUp, and Click for the left button.
void ClickForm(Form& form, int button, int shift = 0, Twips x = 0, Twips y = 0);
// The press of the context-help mode on `pressed` (a control or menu item of
// `form`; nullptr: the form's surface): the mode ends and the form's
// ContextHelp is raised.
void ContextHelpPress(Form& form, Control* pressed);
}  // namespace internal

// ---- the windows as a whole ---------------------------------------------
// Loaded forms in load order.
std::vector<Form*> Forms();
// Shown forms from front to back (MDI children among them).
std::vector<Form*> WindowsFrontToBack();
// The active form: the active child of an active MDI frame, else the active
// top-level form; nullptr when none.
Form* ActiveForm();
// The control with the focus; nullptr when none.
Control* ActiveControl();
// Activates a loaded, visible form as the user does by clicking it.
void ActivateForm(Form& form);
// Unloads every form and raises nothing after it (the End statement).
void End();
bool Ended();

}  // namespace platform::forms
