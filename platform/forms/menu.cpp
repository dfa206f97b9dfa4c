#include "platform/forms/menu.h"

#include <algorithm>

#include "platform/forms/internal.h"

namespace platform::forms {

MenuItem::MenuItem(Form* form, std::string name, int index) : Control(form, std::move(name), index) {
  TabStop = false;
}

MenuItem::MenuItem(Form* form, std::string name, MenuItem* parent, std::string caption, int index)
    : Control(form, std::move(name), index), Caption(std::move(caption)), parent_(parent) {
  TabStop = false;
}

void MenuItem::KeepDesign() { Keep(Caption, Checked, ShortcutKey, ShortcutShift, WindowList, SetsStateOnShortcut, parent_); }

std::vector<MenuItem*> MenuItem::Items() const {
  std::vector<MenuItem*> out;
  for (Control* c : form().Controls())
    if (auto* m = dynamic_cast<MenuItem*>(c); m && m->parent_ == this) out.push_back(m);
  return out;
}

bool MenuItem::Available() const {
  for (const MenuItem* m = this; m; m = m->parent_)
    if (!m->Visible() || !m->Enabled()) return false;
  return true;
}

std::vector<MenuItem*> MenuItem::Path() {
  std::vector<MenuItem*> path;
  for (MenuItem* m = this; m; m = m->parent_) path.push_back(m);
  std::reverse(path.begin(), path.end());
  return path;
}

namespace {
void CheckFormReachable(MenuItem& item) {
  Form& f = item.form();
  if (!f.Loaded() || !f.Visible() || !f.Enabled())
    throw ScriptFailure("menu " + item.name() + ": its form is not shown or disabled");
  if (Form* modal = internal::TopModal(); modal && modal != &f)
    throw ScriptFailure("menu " + item.name() + ": the modal form " + modal->name() + " is open");
}

void CheckMenuReachable(MenuItem& item) {
  CheckFormReachable(item);
  if (!item.Available()) throw ScriptFailure("menu " + item.name() + " is hidden or disabled");
  if (item.Caption == "-") throw ScriptFailure("menu " + item.name() + " is a separator");
}
}  // namespace

// As a person does: each menu above the item is opened in turn (its Click
// handler sets up what it shows), and the item is judged as it then stands.
void MenuItem::UserChoose() {
  CheckFormReachable(*this);
  for (MenuItem* m : Path()) {
    if (!m->Visible() || !m->Enabled() || m->Caption == "-") {
      if (m != this) throw ScriptFailure("menu " + name() + " is hidden or disabled: its menu " + m->name() + " is");
      throw ScriptFailure("menu " + name() + (m->Caption == "-" ? " is a separator" : " is hidden or disabled"));
    }
    if (Form* modal = internal::TopModal(); modal && modal != &form())
      throw ScriptFailure("menu " + name() + ": the modal form " + modal->name() + " is open");
    m->Raise(m->Click, "Click");
    if (Ended()) return;
  }
}

void MenuItem::UserHighlight() {
  CheckFormReachable(*this);
  // A separator is highlighted as the pointer crosses it (nothing can be
  // chosen there).
  for (MenuItem* m : Path()) {
    if (m == this) break;
    if (!m->Visible() || !m->Enabled())
      throw ScriptFailure("menu " + name() + " is hidden: its menu " + m->name() + " is hidden or disabled");
    m->Raise(m->Click, "Click");
    if (Ended()) return;
  }
  if (!Visible()) throw ScriptFailure("menu " + name() + " is hidden");
  // A disabled item is highlighted too (greyed, it cannot be chosen).
  Raise(Select, "Select");
}

void MenuItem::UserHighlightWindow(Form& child) {
  CheckFormReachable(*this);
  if (!WindowList) throw ScriptFailure("menu " + name() + " lists no windows");
  if (!Available()) throw ScriptFailure("menu " + name() + " is hidden or disabled");
  if (!child.Visible()) throw ScriptFailure("menu " + name() + ": the window " + child.name() + " is not open");
  RaiseWith(WindowSelect, "WindowSelect", child.name(), child);
}

void MenuItem::UserHighlightWindowListSeparator() {
  CheckFormReachable(*this);
  if (!WindowList) throw ScriptFailure("menu " + name() + " lists no windows");
  if (!Available()) throw ScriptFailure("menu " + name() + " is hidden or disabled");
  bool open = false;
  if (form().IsMdiFrame())
    for (Form* child : static_cast<MdiForm&>(form()).Children()) open = open || child->Visible();
  if (!open) throw ScriptFailure("menu " + name() + ": no window is open, so its list has no separator");
  Raise(WindowListSeparatorSelect, "WindowListSeparatorSelect");
}

void MenuItem::UserCloseMenus() {
  CheckFormReachable(*this);
  MenuItem* bar = Path().front();
  bar->Raise(bar->CloseUp, "CloseUp");
}

bool MenuItem::PrepareShortcut() {
  for (MenuItem* m : Path()) {
    if (m == this || !m->Visible() || !m->Enabled()) break;
    if (m->SetsStateOnShortcut) m->Raise(m->Click, "Click");
    if (Ended()) return false;
  }
  return Available();
}

void MenuItem::UserShortcut() {
  CheckFormReachable(*this);
  PrepareShortcut();
  if (Ended()) return;
  CheckMenuReachable(*this);
  Raise(Click, "Click");
}

void Form::PopupMenu(MenuItem& menu, int flags) {
  if (Ended()) return;
  UserAgent* agent = CurrentUserAgent();
  menu.Raise(menu.Click, "Click");
  MenuItem* chosen = agent ? agent->AnswerPopup(menu) : nullptr;
  GetJournal().Add(JournalKind::Dialog, "popup " + menu.name() + " -> " + (chosen ? chosen->DisplayName() : "none"));
  if (!chosen) return;
  std::vector<MenuItem*> path = chosen->Path();
  auto at = std::find(path.begin(), path.end(), &menu);
  if (at == path.end()) throw ScriptFailure("popup choice " + chosen->name() + " is not in the menu " + menu.name());
  for (auto it = at + 1; it != path.end(); ++it) {
    if (!(*it)->Visible() || !(*it)->Enabled() || (*it)->Caption == "-")
      throw ScriptFailure("popup choice " + (*it)->name() + " is hidden or disabled");
    (*it)->Raise((*it)->Click, "Click");
  }
}

}  // namespace platform::forms
