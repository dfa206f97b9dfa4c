// Menus: a menu bar item, a submenu or a command, with item arrays. A menu
// belongs to a form; PopupMenu shows any menu at the mouse.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace platform::forms {

class MenuItem : public Control {
 public:
  MenuItem(Form* form, std::string name, int index = -1);
  MenuItem(Form* form, std::string name, MenuItem* parent, std::string caption, int index = -1);
  std::string_view Kind() const override { return "Menu"; }

 protected:
  void KeepDesign() override;

 public:
  std::string Caption;  // "-" is a separator
  bool Checked = false;
  // The shortcut: key code and shift bits (0, 0: none); e.g. vbKeyF2, or
  // 'S' with vbCtrlMask.
  int ShortcutKey = 0;
  int ShortcutShift = 0;
  bool WindowList = false;
  // A menu whose Click sets the state of the items below it as it opens:
  // the shortcut of such an item raises that Click first, so that the key
  // finds the item as the opened menu would show it.
  bool SetsStateOnShortcut = false;

  // The item is highlighted in its open menu, by the pointer or the arrow
  // keys (a command or a submenu), before anything is chosen; a separator
  // raises it as the pointer moves onto it.
  Event<> Select;
  // A menu of the bar: the menus were closed, with or without a choice.
  Event<> CloseUp;
  // A window list menu: the entry of one of the frame's open windows is
  // highlighted in it, before anything is chosen.
  Event<Form&> WindowSelect;
  // A window list menu: the pointer moves onto the separator that stands
  // above the entries of the open windows (no item of the menu).
  Event<> WindowListSeparatorSelect;

  MenuItem* parent() const { return parent_; }
  void SetParent(MenuItem* parent) { parent_ = parent; }
  // The items below this one, in declaration order.
  std::vector<MenuItem*> Items() const;
  // Visible and enabled, and so are the menus above it.
  bool Available() const;
  // The menus from the top down to this one.
  std::vector<MenuItem*> Path();
  // The user opens the menus above (each raises Click as it opens) and
  // chooses this item (Click).
  void UserChoose();
  // The user opens the menus above and moves onto this item (Select),
  // choosing nothing yet; a separator too, as the pointer crosses it.
  void UserHighlight();
  // In this window list menu, open, the user moves onto the entry of the open
  // window `child` (WindowSelect).
  void UserHighlightWindow(Form& child);
  // In this window list menu, open, the pointer crosses the separator above
  // the entries of the open windows (WindowListSeparatorSelect); there is
  // one only while a window is open.
  void UserHighlightWindowListSeparator();
  // The user closes the open menus (Escape or a press outside them): the
  // menu of the bar this item is in raises CloseUp.
  void UserCloseMenus();
  // The user presses the shortcut: Click only, the menus above do not open
  // (but those that set the state of their items on a shortcut run their
  // Click first).
  void UserShortcut();
  // The menus above that set their items' state on a shortcut raise Click,
  // from the top down; then whether the item can be chosen.
  bool PrepareShortcut();

 private:
  MenuItem* parent_ = nullptr;
};

}  // namespace platform::forms
