#include "platform/forms/form.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/internal.h"
#include "platform/forms/menu.h"

namespace platform::forms {

namespace {

// The registries outlive every form, also forms that are static objects
// of a program and go at its exit.
std::vector<Form*>& AllForms() {
  static auto* forms = new std::vector<Form*>;
  return *forms;
}
// Loaded forms in load order.
std::vector<Form*>& LoadedForms() {
  static auto* forms = new std::vector<Form*>;
  return *forms;
}
// Visible windows, front first.
std::vector<Form*>& WindowOrder() {
  static auto* order = new std::vector<Form*>;
  return *order;
}
std::vector<Form*>& ModalStack() {
  static auto* stack = new std::vector<Form*>;
  return *stack;
}
Form* g_active_top = nullptr;  // active top-level window (form or MDI frame)
std::map<const MdiForm*, Form*>& ActiveChildren() {
  static auto* m = new std::map<const MdiForm*, Form*>;
  return *m;
}
bool g_ended = false;
Control* g_drag_source = nullptr;
bool g_context_help = false;
// The frame whose children are being unloaded by its close: no child is
// activated on the way.
const MdiForm* g_closing_frame = nullptr;
// Focus moves: inside a LostFocus, SetFocus replaces the pending target.
bool g_in_lost_focus = false;
Control* g_pending_focus = nullptr;
// The targets held by the leaves that a modal form shown inside them
// interrupts, innermost last.
std::vector<Control*>& HeldFocusTargets() {
  static std::vector<Control*> held;
  return held;
}
// Counts the GotFocus events raised, to see whether a handler moved the focus.
unsigned long g_focus_arrivals = 0;
// The form that Show is activating, in front of any modal form that is open.
Form* g_opening = nullptr;

void RaiseGotFocus(Control* c) {
  ++g_focus_arrivals;
  c->Raise(c->GotFocus, "GotFocus");
}

void Erase(std::vector<Form*>& v, Form* f) { v.erase(std::remove(v.begin(), v.end(), f), v.end()); }

void ToFront(Form* f) {
  Erase(WindowOrder(), f);
  WindowOrder().insert(WindowOrder().begin(), f);
}

Form* TopOf(Form* f) { return f->IsMdiChild() ? static_cast<Form*>(f->mdi_parent()) : f; }

bool Showing(const Form* f) { return f && f->Loaded() && f->Visible(); }

// The form a top-level window shows as active.
Form* ActiveWithin(Form* top) {
  if (!top) return nullptr;
  if (top->IsMdiFrame()) {
    auto it = ActiveChildren().find(static_cast<MdiForm*>(top));
    if (it != ActiveChildren().end() && Showing(it->second)) return it->second;
  }
  return top;
}

// After `gone` was hidden or unloaded: activate the next window.
void ActivateNext(Form* gone) {
  if (gone->IsMdiChild()) {
    MdiForm* frame = gone->mdi_parent();
    auto& active = ActiveChildren()[frame];
    if (frame == g_closing_frame) {
      if (active == gone) active = nullptr;
      return;
    }
    if (active == gone) {
      active = nullptr;
      for (Form* f : WindowOrder())
        if (f != gone && f->mdi_parent() == frame && Showing(f)) {
          if (g_active_top == frame) internal::Activate(f);
          else active = f;
          break;
        }
    }
    return;
  }
  if (g_active_top != gone) return;
  g_active_top = nullptr;
  for (Form* f : WindowOrder())
    if (f != gone && !f->IsMdiChild() && Showing(f)) {
      internal::Activate(ActiveWithin(f));
      return;
    }
}

Control* FirstFocus(Form* f) {
  Control* c = f->ActiveControl();
  if (c && c->Focusable() && c->Reachable()) return c;
  return f->NextTabStop(nullptr);
}

// The access key of a caption ("&Close": 'C'); 0 for none.
int AccessKey(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return std::toupper(static_cast<unsigned char>(caption[i + 1]));
  }
  return 0;
}

// The reachable control whose caption has the access key `key`, in the tab
// order; nullptr for none.
Control* AccessKeyControl(const Form* f, int key) {
  for (Control* c : f->TabOrder()) {
    const std::string* caption = nullptr;
    if (auto* b = dynamic_cast<CommandButton*>(c)) caption = &b->Caption;
    else if (auto* k = dynamic_cast<CheckBox*>(c)) caption = &k->Caption;
    else if (auto* o = dynamic_cast<OptionButton*>(c)) caption = &o->Caption;
    else if (auto* l = dynamic_cast<Label*>(c)) caption = &l->Caption;
    else if (auto* r = dynamic_cast<Frame*>(c)) caption = &r->Caption;
    if (caption && AccessKey(*caption) == key && c->Reachable()) return c;
  }
  return nullptr;
}

// Alt + an access key: a button, check box or option button takes the focus
// and acts; a label or frame sends the focus to the next tab stop after it.
bool PressAccessKey(Form* f, int key) {
  if (Control* c = AccessKeyControl(f, key)) {
    if (!c->Focusable()) {
      if (Control* next = f->NextTabStop(c)) internal::FocusTo(next);
      return true;
    }
    internal::FocusTo(c);
    if (!c->HasFocus()) return true;
    if (auto* k = dynamic_cast<CheckBox*>(c)) k->SetValue(k->Value() == vbChecked ? vbUnchecked : vbChecked);
    else if (auto* o = dynamic_cast<OptionButton*>(c)) o->SetValue(true);
    else c->Raise(c->Click, "Click");
    return true;
  }
  return false;
}

std::string KeyDetail(int code, int shift) {
  std::string out = std::to_string(code);
  if (shift) out.append(",").append(std::to_string(shift));
  return out;
}

// "<source>.<event>[ detail]" into the journal.
void JournalEvent(std::string source, std::string_view event, std::string_view detail) {
  source.append(".").append(event);
  if (!detail.empty()) source.append(" ").append(detail);
  GetJournal().Add(JournalKind::Event, std::move(source));
}

}  // namespace

// ---- Control -----------------------------------------------------------------

Control::Control(Form* form, std::string name, int index) : form_(form), name_(std::move(name)), index_(index) {
  // An element of a control array joins its array in the form's order (a
  // menu item loaded at run time shows after its array, not at the end).
  auto& all = form_->controls_;
  auto last = std::find_if(all.rbegin(), all.rend(), [this](Control* c) { return c->name_ == name_; });
  if (index_ >= 0 && last != all.rend()) all.insert(last.base(), this);
  else all.push_back(this);
  z_ = form_->next_z_++;
  TabIndex = static_cast<int>(form_->controls_.size()) - 1;
}

Control::~Control() {
  auto& c = form_->controls_;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
  if (form_->active_control_ == this) form_->active_control_ = nullptr;
  if (g_pending_focus == this) g_pending_focus = nullptr;
  std::replace(HeldFocusTargets().begin(), HeldFocusTargets().end(), this, static_cast<Control*>(nullptr));
  if (g_drag_source == this) g_drag_source = nullptr;
}

std::string Control::SelText() const { RaiseError(kErrNotSupported, DisplayName() + ".SelText"); }
void Control::SetSelText(std::string_view) { RaiseError(kErrNotSupported, DisplayName() + ".SelText"); }

void Control::Drag(int action) {
  if (action == vbBeginDrag) g_drag_source = this;
  else if (g_drag_source == this) g_drag_source = nullptr;
}

Control* DragSource() { return g_drag_source; }

void EnterContextHelp() { g_context_help = true; }
void LeaveContextHelp() { g_context_help = false; }
bool InContextHelp() { return g_context_help; }

namespace internal {

void FirstHeldMove(Control& source, Twips x, Twips y, int shift, int button) {
  const Twips moved = source.DragDistance >= 0 ? (source.DragDistance + 1) * Screen().TwipsPerPixelX : 0;
  source.RaiseWith(source.MouseMove, "MouseMove", std::to_string(button), button, shift, x + moved, y);
}

bool PressForDrag(Control& source, Twips x, Twips y, int shift, int button) {
  if (source.DragMode == vbAutomatic) {
    if (!source.Reachable())
      throw ScriptFailure("cannot drag " + source.form().name() + "." + source.DisplayName() + ": hidden or disabled");
    source.Drag(vbBeginDrag);
  } else {
    source.UserPress(button, shift, x, y);
    // Code may begin the drag in MouseDown or on the first move with the
    // button held.
    if (DragSource() != &source && source.Reachable()) FirstHeldMove(source, x, y, shift, button);
  }
  return DragSource() == &source;
}

namespace {
template <class Target>
void DropOnTarget(Control& source, Target& target, Twips x, Twips y, bool entered) {
  source.Drag(vbEndDrag);
  if (!entered) target.RaiseWith(target.DragOver, "DragOver", "0", source, x, y, vbEnter);
  target.Raise(target.DragDrop, "DragDrop", source, x, y);
}
}  // namespace

void DropOn(Control& source, Control& target, Twips x, Twips y, bool entered) {
  DropOnTarget(source, target, x, y, entered);
}
void DropOn(Control& source, Form& target, Twips x, Twips y, bool entered) {
  DropOnTarget(source, target, x, y, entered);
}

void ContextHelpPress(Form& form, Control* pressed) {
  LeaveContextHelp();
  if (form.Loaded()) form.Raise(form.ContextHelp, "ContextHelp", pressed);
}

void ClickForm(Form& f, int button, int shift, Twips x, Twips y) {
  if (!f.Loaded() || !f.Visible()) throw ScriptFailure("cannot click " + f.name() + ": not shown");
  if (InContextHelp()) return ContextHelpPress(f, nullptr);
  if (Form* modal = TopModal(); modal && modal != &f)
    throw ScriptFailure("cannot click " + f.name() + ": the modal form " + modal->name() + " is open");
  if (ActiveForm() != &f) Activate(&f);
  const bool taken = App().PressFilter && App().PressFilter(button);
  if (!taken) f.RaiseWith(f.MouseDown, "MouseDown", std::to_string(button), button, shift, x, y);
  f.RaiseWith(f.MouseUp, "MouseUp", std::to_string(button), button, shift, x, y);
  if (!taken && button == vbLeftButton) f.Raise(f.Click, "Click");
}

}  // namespace internal

Twips Control::FormLeft() const { return Left + (container_ ? container_->FormLeft() : 0); }
Twips Control::FormTop() const { return Top + (container_ ? container_->FormTop() : 0); }

std::string Control::DisplayName() const {
  return index_ < 0 ? name_ : name_ + "(" + std::to_string(index_) + ")";
}

void Control::SetContainer(Control* container, int tab_page) {
  container_ = container;
  tab_page_ = tab_page;
}

void Control::CaptureDesign() {
  restores_.clear();
  Keep(Left, Top, Width, Height, BackColor, ForeColor, Font, FontGroup, Tag, ToolTipText, MousePointer, HelpContextID, TabIndex,
       TabStop, DragMode, DragIcon, DragIconHotSpot, container_, tab_page_, visible_, enabled_, z_);
  KeepDesign();
}

void Control::RestoreDesign() {
  for (auto& r : restores_) r();
}

void Control::SetVisible(bool v) { visible_ = v; }
void Control::SetEnabled(bool e) { enabled_ = e; }

void Control::Move(Twips left, Twips top, Twips width, Twips height) {
  Left = left;
  Top = top;
  if (width >= 0) Width = width;
  if (height >= 0) Height = height;
}

void Control::ZOrder(int position) {
  z_ = position == vbSendToBack ? --form_->low_z_ : form_->next_z_++;
}

bool Control::Reachable() const {
  if (!Showing(form_) || !form_->Enabled()) return false;
  const Control* c = this;
  while (c) {
    if (!c->visible_ || !c->enabled_) return false;
    if (c->container_ && c->tab_page_ >= 0) {
      auto* dialog = dynamic_cast<const TabDialog*>(c->container_);
      if (dialog && dialog->Tab() != c->tab_page_) return false;
    }
    c = c->container_;
  }
  return true;
}

void Control::SetFocus() {
  if (!Focusable() || !Reachable()) RaiseError(kErrInvalidCall, form_->name() + "." + DisplayName() + " cannot take the focus");
  internal::FocusTo(this);
}

bool Control::HasFocus() const { return ActiveForm() == form_ && form_->active_control_ == this; }

bool Control::Journalled(std::string_view event, std::string_view detail) const {
  if (g_ended) return false;
  if (!GetJournal().enabled()) return true;
  std::string source = form_->name();
  source.append(".").append(DisplayName());
  JournalEvent(std::move(source), event, detail);
  return true;
}

void Control::CheckUncovered(Twips x, Twips y) const {
  if (Width <= 0 || Height <= 0) return;  // not laid out: nothing to test
  // In a floating picture box: a window of its own, above the form's.
  for (const Control* c = this; c; c = c->container())
    if (const auto* box = dynamic_cast<const PictureBox*>(c); box && box->Floating) return;
  Twips px = FormLeft() + (x || y ? x : Width / 2), py = FormTop() + (x || y ? y : Height / 2);
  std::string what = "cannot click " + form_->name() + "." + DisplayName();
  if (px < 0 || py < 0 || px >= form_->ScaleWidth() || py >= form_->ScaleHeight())
    throw ScriptFailure(what + ": outside the visible client area");
  Control* front = form_->ControlAt(px, py);
  for (Control* c = front; c; c = c->container())
    if (c == this) return;
  if (front) throw ScriptFailure(what + ": covered by " + front->DisplayName());
}

bool Control::UserPress(int button, int shift, Twips x, Twips y) {
  if (!Reachable()) throw ScriptFailure("cannot click " + form_->name() + "." + DisplayName() + ": hidden or disabled");
  CheckUncovered(x, y);
  if (Form* modal = internal::TopModal(); modal && modal != form_)
    throw ScriptFailure("cannot click " + form_->name() + "." + DisplayName() + ": the modal form " +
                        modal->name() + " is open");
  if (ActiveForm() != form_) internal::Activate(form_);
  if (const auto filter = App().PressFilter; filter && filter(button)) return false;
  const Form* pressed_in = ActiveForm();
  RaiseWith(MouseDown, "MouseDown", std::to_string(button), button, shift, x, y);
  // A press whose MouseDown opened or activated another window (a popup
  // menu's choice) ends there: the focus stays where that window put it.
  if (ActiveForm() != pressed_in) return false;
  if (!Focusable()) return Reachable();
  // A control on an MDI frame's own bars while one of its child windows is
  // active: the press reaches it, and the keyboard stays with the child.
  if (form_->IsMdiFrame() && ActiveForm() != form_) return Reachable();
  if (!HasFocus() && Reachable()) internal::FocusTo(this);
  return HasFocus();
}

void Control::UserRelease(int button, int shift, Twips x, Twips y) {
  RaiseWith(MouseUp, "MouseUp", std::to_string(button), button, shift, x, y);
}

void Control::UserClick(int button, int shift, Twips x, Twips y) {
  if (InContextHelp()) {
    if (!Reachable()) throw ScriptFailure("cannot click " + form_->name() + "." + DisplayName() + ": hidden or disabled");
    return internal::ContextHelpPress(*form_, this);
  }
  bool reached = UserPress(button, shift, x, y);
  UserRelease(button, shift, x, y);
  if (button == vbLeftButton && reached && Reachable()) Raise(Click, "Click");
}

void Control::UserDblClick() {
  UserClick();
  if (Reachable()) Raise(DblClick, "DblClick");
}

// ---- Form ----------------------------------------------------------------------

Form::Form(std::string name, MdiForm* mdi_parent) : name_(std::move(name)), mdi_parent_(mdi_parent) {
  static long next_handle = 0x100;
  hwnd_ = next_handle += 4;
  Caption = name_;
  AllForms().push_back(this);
}

Form::~Form() {
  Erase(AllForms(), this);
  Erase(LoadedForms(), this);
  Erase(WindowOrder(), this);
  Erase(ModalStack(), this);
  if (g_active_top == this) g_active_top = nullptr;
  for (auto& [frame, child] : ActiveChildren())
    if (child == this) child = nullptr;
  if (IsMdiFrame()) ActiveChildren().erase(static_cast<MdiForm*>(this));
}

bool Form::Journalled(std::string_view event, std::string_view detail) const {
  if (g_ended) return false;
  if (!GetJournal().enabled()) return true;
  JournalEvent(name_, event, detail);
  return true;
}

void Form::SetClientSize(Twips w, Twips h) {
  Width = w + BorderWidth;
  Height = h + BorderHeight;
}

namespace {
TextMeasure& ShownTextMeasure() {
  static TextMeasure measure;
  return measure;
}
LineMeasure& ShownLineMeasure() {
  static LineMeasure measure;
  return measure;
}
}  // namespace

void SetTextMeasure(TextMeasure measure) { ShownTextMeasure() = std::move(measure); }

Twips MeasureText(const Font& font, std::string_view text) {
  const TextMeasure& measure = ShownTextMeasure();
  return measure ? measure(font, text) : FixedTextWidth(font, text);
}

void SetLineMeasure(LineMeasure measure) { ShownLineMeasure() = std::move(measure); }

Twips MeasureLine(const Font& font) {
  const LineMeasure& measure = ShownLineMeasure();
  return measure ? measure(font) : 0;
}

Twips Form::TextWidth(std::string_view text) const { return MeasureText(Font, text); }
Twips Form::TextHeight(std::string_view text) const { return FixedTextHeight(Font, text); }

void Form::SetWindowState(int state) {
  if (state == window_state_) return;
  window_state_ = state;
  if (Showing(this)) Raise(Resize, "Resize");
}

void Form::Move(Twips left, Twips top, Twips width, Twips height) {
  bool resized = (width >= 0 && width != Width) || (height >= 0 && height != Height);
  Left = left;
  if (top >= 0) Top = top;
  if (width >= 0) Width = width;
  if (height >= 0) Height = height;
  if (resized && Showing(this)) Raise(Resize, "Resize");
}

void Form::Load() {
  if (loaded_) return;
  if (mdi_parent_ && !mdi_parent_->Loaded()) mdi_parent_->Load();
  // A new load starts from the design values; controls loaded into arrays
  // after the first load keep theirs.
  if (restores_.empty()) {
    auto keep = [this](auto&... fields) {
      restores_.push_back([&fields..., saved = std::make_tuple(fields...)] { std::tie(fields...) = saved; });
    };
    keep(Caption, Tag, Left, Top, Width, Height, BackColor, ForeColor, Font, KeyPreview, BorderStyle, ControlBox,
         MinButton, MaxButton, HelpContextID, MousePointer, Icon, ShowsBesideModal, AcceptsDroppedFiles,
         enabled_);
    for (Control* c : controls_) c->CaptureDesign();
    for (auto& [id, hook] : load_hooks_) hook(true);
  } else {
    for (auto& [id, hook] : load_hooks_) hook(false);
    for (auto& r : restores_) r();
    for (Control* c : controls_) c->RestoreDesign();
  }
  loaded_ = true;
  active_control_ = nullptr;
  LoadedForms().push_back(this);
  Raise(LoadEvent, "Load");
}

int Form::AddLoadHook(std::function<void(bool)> hook) {
  load_hooks_[++next_hook_] = std::move(hook);
  return next_hook_;
}

void Form::RemoveLoadHook(int id) { load_hooks_.erase(id); }

void Form::Show(int style) {
  if (g_ended) return;
  if (ShowsWithoutActivation) {
    // Shown where it is, beside any modal dialog, the activation and the
    // focus left where they are.
    Load();
    if (!loaded_ || visible_) return;
    visible_ = true;
    Raise(Resize, "Resize");
    return;
  }
  if (style == vbModeless && !ModalStack().empty() && !modal_ && !ShowsBesideModal)
    RaiseError(kErrCantShowNonModalWhileModal, name_);
  if (style == vbModal && visible_) RaiseError(kErrAlreadyShown, name_);
  // A modal form shown while a control loses the focus moves the focus
  // among its own controls; the leave takes up the move it held once the
  // form is closed.
  struct ResumeLeave {
    bool in_lost_focus = false;
    ~ResumeLeave() {
      if (!in_lost_focus) return;
      g_in_lost_focus = true;
      g_pending_focus = HeldFocusTargets().back();
      HeldFocusTargets().pop_back();
    }
  } resume_leave;
  if (style == vbModal && g_in_lost_focus) {
    resume_leave.in_lost_focus = true;
    HeldFocusTargets().push_back(g_pending_focus);
    g_in_lost_focus = false;
    g_pending_focus = nullptr;
  }
  Load();
  if (!loaded_) return;  // Load unloaded it again
  if (mdi_parent_ && !mdi_parent_->Visible()) mdi_parent_->Show();
  if (!visible_) {
    visible_ = true;
    if (mdi_parent_) {
      Form* active = mdi_parent_->ActiveForm();
      if (active && active != this && active->WindowState() == vbMaximized) window_state_ = vbMaximized;
    }
    Raise(Resize, "Resize");
  }
  if (BesideModal()) {
    // In front of its frame's windows; the dialog keeps the input.
    if (IsMdiChild()) ToFront(this);
    return;
  }
  {
    Form* const outer = g_opening;
    g_opening = this;
    struct EndOpening {
      Form* outer;
      ~EndOpening() { g_opening = outer; }
    } end_opening{outer};
    internal::Activate(this);
  }
  if (style != vbModal) return;
  modal_ = true;
  ModalStack().push_back(this);
  struct EndModal {
    Form* form;
    ~EndModal() {
      Erase(ModalStack(), form);
      form->modal_ = false;
    }
  } end_modal{this};
  while (loaded_ && visible_ && !g_ended) internal::WaitIdle("the modal form " + name_);
}

bool Form::BesideModal() const { return ShowsBesideModal && !modal_ && !ModalStack().empty(); }

void Form::Hide() {
  if (!visible_) return;
  visible_ = false;
  Erase(WindowOrder(), this);
  ActivateNext(this);
}

bool Form::AskQueryUnload(int mode) {
  bool cancel = false;
  if (!Journalled("QueryUnload", std::to_string(mode))) return true;
  QueryUnload.Invoke(cancel, mode);
  return !cancel;
}

bool Form::FinishUnload() {
  bool cancel = false;
  if (!g_ended) Raise(UnloadEvent, "Unload", cancel);
  if (cancel) return false;
  loaded_ = false;
  bool was_visible = visible_;
  visible_ = false;
  active_control_ = nullptr;
  window_state_ = vbNormal;
  Erase(LoadedForms(), this);
  Erase(WindowOrder(), this);
  if (was_visible || g_active_top == this) ActivateNext(this);
  return true;
}

bool Form::Unload(int mode) {
  if (!loaded_) return true;
  if (!AskQueryUnload(mode)) return false;
  return FinishUnload();
}

Control* Form::Find(std::string_view name, int index) const {
  for (Control* c : controls_)
    if (c->name() == name && c->index() == index) return c;
  return nullptr;
}

Control& Form::Ctl(std::string_view name, int index) const {
  Control* c = Find(name, index);
  if (!c) RaiseError(730, name_ + "." + std::string(name));
  return *c;
}

std::vector<Control*> Form::TabOrder() const {
  std::vector<Control*> order = controls_;
  std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->TabIndex < b->TabIndex; });
  return order;
}

Control* Form::NextTabStop(Control* from, bool back) const {
  std::vector<Control*> order = TabOrder();
  if (back) std::reverse(order.begin(), order.end());
  auto start = std::find(order.begin(), order.end(), from);
  std::size_t n = order.size();
  std::size_t first = start == order.end() ? 0 : static_cast<std::size_t>(start - order.begin()) + 1;
  for (std::size_t i = 0; i < n; ++i) {
    Control* c = order[(first + i) % n];
    if (c != from && c->Focusable() && c->TabStop && c->Reachable()) return c;
  }
  return nullptr;
}

std::vector<Control*> Form::ZOrderList() const {
  std::vector<Control*> order = controls_;
  std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->z() < b->z(); });
  return order;
}

Control* Form::ControlAt(Twips x, Twips y) const {
  auto shown = [](const Control* c) {
    for (; c; c = c->container()) {
      if (!c->Visible()) return false;
      if (c->container() && c->tab_page() >= 0) {
        auto* dialog = dynamic_cast<const TabDialog*>(c->container());
        if (dialog && dialog->Tab() != c->tab_page()) return false;
      }
    }
    return true;
  };
  // Whether a is in front of b: compared where their container chains part;
  // a control is in front of its own containers.
  auto in_front = [](const Control* a, const Control* b) {
    std::vector<const Control*> ca, cb;
    for (; a; a = a->container()) ca.insert(ca.begin(), a);
    for (; b; b = b->container()) cb.insert(cb.begin(), b);
    std::size_t i = 0;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
    if (i == ca.size() || i == cb.size()) return ca.size() > cb.size();
    return ca[i]->z() > cb[i]->z();
  };
  Control* best = nullptr;
  for (Control* c : controls_) {
    if (dynamic_cast<MenuItem*>(c) || dynamic_cast<Timer*>(c) || !shown(c)) continue;
    Twips l = c->FormLeft(), t = c->FormTop();
    if (x < l || y < t || x >= l + c->Width || y >= t + c->Height) continue;
    if (!best || in_front(c, best)) best = c;
  }
  return best;
}

void Form::SetFocus() {
  if (!Showing(this) || !enabled_) RaiseError(kErrInvalidCall, name_ + " cannot take the focus");
  internal::Activate(this);
}

void Form::Refresh() {
  if (UserAgent* agent = CurrentUserAgent()) agent->DrawFormNow(*this);
}

void Form::ZOrder(int position) {
  if (!Showing(this)) return;
  if (position != vbSendToBack) {
    if (BesideModal()) {
      if (IsMdiChild()) ToFront(this);
      return;
    }
    internal::Activate(this);
    return;
  }
  Erase(WindowOrder(), this);
  WindowOrder().push_back(this);
  if (ActiveForm() != this && !(IsMdiFrame() && g_active_top == this)) return;
  // The window now in front of its kind becomes active.
  for (Form* f : WindowOrder()) {
    if (f == this || !Showing(f)) continue;
    if (IsMdiChild() ? f->mdi_parent() == mdi_parent_ : !f->IsMdiChild()) {
      internal::Activate(IsMdiChild() ? f : ActiveWithin(f));
      return;
    }
  }
}

CommandButton* Form::DefaultButton() const {
  for (Control* c : controls_)
    if (auto* b = dynamic_cast<CommandButton*>(c); b && b->Default && b->Reachable()) return b;
  return nullptr;
}

CommandButton* Form::CancelButton() const {
  for (Control* c : controls_)
    if (auto* b = dynamic_cast<CommandButton*>(c); b && b->Cancel && b->Reachable()) return b;
  return nullptr;
}

// ---- MDI frame -----------------------------------------------------------------

MdiForm::MdiForm(std::string name) : Form(std::move(name)) {
  Width = 9600;
  Height = 7200;
}

Form* MdiForm::ActiveForm() const {
  auto it = ActiveChildren().find(this);
  return it != ActiveChildren().end() && Showing(it->second) ? it->second : nullptr;
}

std::vector<Form*> MdiForm::Children() const {
  std::vector<Form*> out;
  for (Form* f : WindowOrder())
    if (f->mdi_parent() == this && f->Loaded()) out.push_back(f);
  for (Form* f : LoadedForms())
    if (f->mdi_parent() == this && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  return out;
}

Twips MdiForm::ClientWidth() const {
  Twips w = ScaleWidth();
  for (Control* c : Controls())
    if (auto* p = dynamic_cast<PictureBox*>(c); p && p->Visible() && (p->Align == 3 || p->Align == 4)) w -= p->Width;
  return std::max<Twips>(0, w);
}

Twips MdiForm::ClientHeight() const {
  Twips h = ScaleHeight();
  for (Control* c : Controls()) {
    if (auto* p = dynamic_cast<PictureBox*>(c); p && p->Visible() && (p->Align == 1 || p->Align == 2)) h -= p->Height;
    // A frame's status bar lies along its bottom edge.
    if (auto* s = dynamic_cast<StatusBar*>(c); s && s->Visible() && s->container() == nullptr) h -= s->Height;
  }
  return std::max<Twips>(0, h);
}

void MdiForm::Arrange(int how) {
  std::vector<Form*> kids;
  for (Form* f : Children())
    if (f->Visible()) kids.push_back(f);
  if (kids.empty()) return;
  const Twips step = 405;  // title bar and border
  const Twips cw = ClientWidth(), ch = ClientHeight();
  std::vector<Form*> normal, icons;
  for (Form* f : kids) (f->WindowState() == vbMinimized ? icons : normal).push_back(f);
  if (how == vbCascade) {
    // Back to front, each a title bar lower and further right.
    Twips w = cw * 0.6, h = ch * 0.6;
    int i = 0;
    for (auto it = normal.rbegin(); it != normal.rend(); ++it, ++i) {
      (*it)->window_state_ = vbNormal;
      (*it)->Move(step * i, step * i, w, h);
    }
  } else if (how == vbTileHorizontal || how == vbTileVertical) {
    Twips n = static_cast<Twips>(normal.size());
    int i = 0;
    for (Form* f : normal) {
      f->window_state_ = vbNormal;
      if (how == vbTileHorizontal) f->Move(0, std::floor(ch / n) * i, cw, std::floor(ch / n));
      else f->Move(std::floor(cw / n) * i, 0, std::floor(cw / n), ch);
      ++i;
    }
  }
  // Icons line up along the bottom.
  int i = 0;
  for (Form* f : icons) f->Move(1920 * i++, ch - 300, 1920, 300);
}

bool MdiForm::Unload(int mode) {
  if (!Loaded()) return true;
  if (!AskQueryUnload(mode)) return false;
  std::vector<Form*> kids = Children();
  for (Form* f : kids)
    if (f->Loaded() && !f->AskQueryUnload(vbFormMDIForm)) return false;
  g_closing_frame = this;
  for (Form* f : kids)
    if (f->Loaded() && !f->FinishUnload()) {
      g_closing_frame = nullptr;
      return false;
    }
  g_closing_frame = nullptr;
  return FinishUnload();
}

// ---- windows as a whole ------------------------------------------------------

std::vector<Form*> Forms() { return LoadedForms(); }

std::vector<Form*> WindowsFrontToBack() {
  std::vector<Form*> out;
  for (Form* f : WindowOrder())
    if (Showing(f)) out.push_back(f);
  return out;
}

Form* ActiveForm() { return ActiveWithin(g_active_top); }

Control* ActiveControl() {
  Form* f = ActiveForm();
  return f ? f->ActiveControl() : nullptr;
}

void ActivateForm(Form& form) {
  if (!Showing(&form)) RaiseError(kErrInvalidCall, form.name() + " is not shown");
  if (Form* modal = internal::TopModal(); modal && TopOf(&form) != modal)
    throw ScriptFailure("cannot activate " + form.name() + ": the modal form " + modal->name() + " is open");
  internal::Activate(&form);
}

void End() {
  g_ended = true;
  for (Form* f : std::vector<Form*>(LoadedForms())) f->FinishUnload();
  g_active_top = nullptr;
}

bool Ended() { return g_ended; }

namespace internal {

void ResetForms() {
  for (Form* f : AllForms()) {
    f->loaded_ = f->visible_ = f->modal_ = false;
    f->active_control_ = nullptr;
    f->window_state_ = vbNormal;
  }
  LoadedForms().clear();
  WindowOrder().clear();
  ModalStack().clear();
  ActiveChildren().clear();
  g_active_top = nullptr;
  g_ended = false;
  g_in_lost_focus = false;
  g_pending_focus = nullptr;
  g_opening = nullptr;
  HeldFocusTargets().clear();
  g_drag_source = nullptr;
  g_context_help = false;
  g_closing_frame = nullptr;
}

Form* TopModal() { return ModalStack().empty() ? nullptr : ModalStack().back(); }

namespace {
// A form whose window the modal form in front disables: it takes neither the
// focus nor the activation (a late event from its window changes nothing).
// The modal form's own opener is activated again once that form is hidden
// or unloaded, and a form being shown goes in front of it.
bool BehindModal(Form* f) {
  Form* modal = TopModal();
  return modal && Showing(modal) && TopOf(f) != TopOf(modal) && f != g_opening && !f->ShowsBesideModal;
}
}  // namespace

void Activate(Form* f) {
  if (g_ended || !Showing(f) || f->ShowsWithoutActivation || BehindModal(f)) return;
  Form* top = TopOf(f);
  Form* old_active = ActiveForm();
  Form* old_top = g_active_top;
  if (f->IsMdiChild()) ToFront(f);
  ToFront(top);
  Form* old_child = top->IsMdiFrame() ? ActiveChildren()[static_cast<MdiForm*>(top)] : nullptr;
  bool child_changes = f->IsMdiChild() && old_child != f;
  if (old_active == f && old_top == top) return;
  if (!f->IsMdiChild() && top->IsMdiFrame() && old_top == top) return;
  // The focus leaves the window that was active.
  if (Showing(old_active) && old_active != f) {
    if (Control* c = old_active->ActiveControl(); c && c->Reachable()) c->Raise(c->LostFocus, "LostFocus");
    if (old_top != top && Showing(old_top)) old_top->Raise(old_top->Deactivate, "Deactivate");
    if (old_active->IsMdiChild() && old_active->mdi_parent() == top && child_changes)
      old_active->Raise(old_active->Deactivate, "Deactivate");
  }
  g_active_top = top;
  if (f->IsMdiChild()) ActiveChildren()[static_cast<MdiForm*>(top)] = f;
  const unsigned long arrivals = g_focus_arrivals;
  if (old_top != top) top->Raise(top->Activate, "Activate");
  if (child_changes) f->Raise(f->Activate, "Activate");
  // The focus goes to the form now active (an MDI frame's active child),
  // unless an Activate handler moved on or placed the focus itself.
  Form* focus_form = ActiveWithin(top);
  if (ActiveForm() != focus_form || (focus_form != f && !f->IsMdiFrame())) return;
  if (g_focus_arrivals != arrivals) return;
  Control* target = FirstFocus(focus_form);
  if (target) {
    focus_form->active_control_ = target;
    RaiseGotFocus(target);
  }
}

void FocusTo(Control* target, int tab) {
  if (g_ended || !target) return;
  Form& f = target->form();
  if (g_in_lost_focus) {
    g_pending_focus = target;
    return;
  }
  if (ActiveForm() != &f) {
    if (BehindModal(&f)) return;
    f.active_control_ = target;
    Activate(&f);
    return;
  }
  Control* old = f.active_control_;
  if (old == target) return;
  if (old && old->Reachable()) {
    f.active_control_ = target;
    g_in_lost_focus = true;
    g_pending_focus = target;
    struct EndLostFocus {
      ~EndLostFocus() { g_in_lost_focus = false; }
    } end_lost_focus;
    old->Raise(old->LostFocus, "LostFocus");
    g_in_lost_focus = false;
    target = g_pending_focus;
    g_pending_focus = nullptr;
    if (!target || target == old) {
      // The focus was given back to the control that lost it: it never
      // reached the target, and the control gains it again.
      f.active_control_ = old;
      if (target == old && old->Reachable()) RaiseGotFocus(old);
      return;
    }
    if (&target->form() != &f && target->Reachable()) {
      f.active_control_ = old;
      FocusTo(target);
      return;
    }
    if (!target->Reachable()) {
      // The leave took the target out of reach (disabled or hid it): a Tab
      // goes to the next tab stop as the leave left the fields; else, or
      // with none but the control that lost it, that control gains the
      // focus again, so that its next leave is a leave like any other.
      Control* next = tab != 0 && &target->form() == &f ? f.NextTabStop(old, tab < 0) : nullptr;
      if (!next || next == old) {
        f.active_control_ = old;
        if (old->Reachable()) RaiseGotFocus(old);
        return;
      }
      target = next;
    }
  }
  f.active_control_ = target;
  RaiseGotFocus(target);
}

int AccessKeyOf(const std::string& caption) { return AccessKey(caption); }

bool AccessKeyTaken(const Form& form, int key) { return AccessKeyControl(&form, key) != nullptr; }

void DeliverKey(int code, int shift, int ascii) {
  Form* f = ActiveForm();
  if (!f) throw ScriptFailure("a key was pressed, but no form is active");
  if (InContextHelp() && code == vbKeyEscape) {
    LeaveContextHelp();
    return;
  }
  if (const auto filter = App().KeyFilter; filter && filter(code, shift)) return;
  Control* c = f->ActiveControl();
  // Keys typed into a password box are journalled without their codes, so
  // that no journal holds what was typed there.
  auto* text_box = dynamic_cast<TextBox*>(c);
  const bool secret = text_box && !text_box->PasswordChar.empty();
  auto detail = [secret](int k, int sh) { return secret ? std::string("*") : KeyDetail(k, sh); };
  SetKeyDown(code, true);
  struct Release {
    int code;
    ~Release() { SetKeyDown(code, false); }
  } release{code};
  // Menu shortcuts of the form (or of its MDI frame) come first. The menus
  // that set their items' state as they open do so first (their Click may
  // load or unload items, so the candidates are taken beforehand).
  for (Form* owner : {f, static_cast<Form*>(f->mdi_parent())}) {
    if (!owner) continue;
    std::vector<MenuItem*> keyed;
    for (Control* ctl : owner->Controls())
      if (auto* m = dynamic_cast<MenuItem*>(ctl); m && m->ShortcutKey == code && m->ShortcutShift == shift)
        keyed.push_back(m);
    for (MenuItem* m : keyed) {
      const auto& now = owner->Controls();
      if (std::find(now.begin(), now.end(), m) == now.end()) continue;
      if (m->PrepareShortcut()) {
        m->Raise(m->Click, "Click");
        return;
      }
      if (Ended()) return;
    }
  }
  if (code == vbKeyTab && !(shift & (vbCtrlMask | vbAltMask))) {
    const bool back = shift & vbShiftMask;
    if (Control* next = f->NextTabStop(c, back)) FocusTo(next, back ? -1 : 1);
    return;
  }
  bool on_button = c && dynamic_cast<CommandButton*>(c);
  if (code == vbKeyReturn && !on_button && shift == 0) {
    if (CommandButton* b = f->DefaultButton()) {
      b->Raise(b->Click, "Click");
      return;
    }
  }
  if (code == vbKeyEscape && shift == 0) {
    if (CommandButton* b = f->CancelButton()) {
      b->Raise(b->Click, "Click");
      return;
    }
  }
  int key = code;
  if (f->KeyPreview) f->RaiseWith(f->KeyDown, "KeyDown", detail(code, shift), key, shift);
  if (key && c) c->RaiseWith(c->KeyDown, "KeyDown", detail(code, shift), key, shift);
  if (key && c) c->UserKeyDown(key, shift);
  // F1 then opens the application's help file, when one is named, at the
  // focused control's help context, else the window's.
  if (key == vbKeyF1 && shift == 0 && !App().HelpFile.empty()) {
    int context = c && c->HelpContextID ? c->HelpContextID : f->HelpContextID;
    ShowHelp(App().HelpFile, context);
  }
  if (key && key < 128 && (shift & vbAltMask) && !(shift & vbCtrlMask) && std::isalnum(key) && PressAccessKey(f, key)) {
    // handled by the control whose caption has the access key
  } else if (key && ascii && !(shift & (vbCtrlMask | vbAltMask))) {
    int a = ascii;
    if (f->KeyPreview) f->RaiseWith(f->KeyPress, "KeyPress", secret ? std::string("*") : std::to_string(ascii), a);
    if (a && c) c->RaiseWith(c->KeyPress, "KeyPress", secret ? std::string("*") : std::to_string(ascii), a);
    if (a && c) {
      if (a == vbKeyReturn && on_button) c->Raise(c->Click, "Click");
      else c->UserKeyPress(a);
    }
  }
  // The release goes to wherever the focus is now.
  if (ActiveForm() != f) return;
  int up = code;
  if (f->KeyPreview) f->RaiseWith(f->KeyUp, "KeyUp", detail(code, shift), up, shift);
  if (Control* now = f->ActiveControl(); up && now)
    now->RaiseWith(now->KeyUp, "KeyUp", detail(code, shift), up, shift);
}

}  // namespace internal

}  // namespace platform::forms
