// The control kinds of the run time (the grid, tree view, menus and common
// dialog have headers of their own).
#pragma once

#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/internal.h"

namespace platform::forms {

class Label : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "Label"; }

 protected:
  void KeepDesign() override;

 public:
  std::string Caption;  // may hold line breaks
  int Alignment = 0;
  bool AutoSize = false;
  bool WordWrap = false;
};

class TextBox : public Control {
 public:
  TextBox(Form* form, std::string name, int index = -1);
  std::string_view Kind() const override { return "TextBox"; }

 protected:
  void KeepDesign() override;

 public:
  bool Focusable() const override { return true; }
  const std::string& Text() const { return text_; }
  // Change is raised only when the text differs.
  void SetText(std::string text);
  int MaxLength = 0;  // what the user can type; 0: no limit
  std::string PasswordChar;
  bool MultiLine = false;
  // 0: no border (with the back colour vbButtonFace the box shows the
  // surface it lies on); 1: fixed single.
  int BorderStyle = 1;
  // A multi-line box's scroll bars: 0 none, 1 horizontal, 2 vertical, 3
  // both. Without a horizontal one its lines wrap at its width.
  int ScrollBars = 0;
  bool Locked = false;
  // A multi-line box as a rich-text box shows it: tab stops every
  // `TabWidth` (0: the toolkit's own), and runs of characters (byte offsets
  // into Text) drawn in a colour of their own.
  Twips TabWidth = 0;
  struct ColourRun {
    std::size_t start = 0, length = 0;
    Color color = 0;
    bool operator==(const ColourRun&) const = default;
  };
  std::vector<ColourRun> Colours;
  int SelStart() const { return sel_start_; }
  int SelLength() const { return sel_length_; }
  void SetSelStart(int s);
  void SetSelLength(int n);
  std::string SelText() const override;
  // Replaces the selection (what typing and Paste do).
  void SetSelText(std::string_view s) override;
  Event<> Change;
  void UserKeyPress(int ascii) override;
  // Home, End, Left, Right (Shift+Home, Shift+End select) and Delete.
  void UserKeyDown(int code, int shift) override;
  // The edit control's one level of undo: the text as it was before the
  // person's last run of typing (a caret move ends a run) comes back, with
  // its selection; a second Undo takes that back. Text set by code leaves
  // nothing to undo. Nothing in a locked box.
  bool CanUndo() const { return undo_.has_value(); }
  void Undo();
  // The clipboard edits of a person: Copy puts the selection on the
  // Clipboard, Cut also removes it, Paste replaces the selection with the
  // Clipboard's text (a single-line box takes its first line). Each is a run
  // of its own for Undo. A locked box takes no Cut or Paste; a password box
  // gives nothing away.
  void Copy();
  void Cut();
  void Paste();

 protected:
  std::string text_;
  int sel_start_ = 0, sel_length_ = 0;

 private:
  struct Undone {
    std::string text;
    int sel_start = 0, sel_length = 0;
  };
  // Runs a person's edit, keeping what it changed for Undo.
  template <class Edit>
  void UserEdit(Edit edit);
  std::optional<Undone> undo_;
  bool typing_run_ = false;  // the edits since the last caret move
  bool user_edit_ = false;   // inside UserEdit
};

class CommandButton : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "CommandButton"; }

 protected:
  void KeepDesign() override;

 public:
  bool Focusable() const override { return true; }
  std::string Caption;
  bool Default = false;  // Enter presses it
  bool Cancel = false;   // Esc presses it
  forms::Picture Picture;
  // Setting Value = True in code: raises Click, without moving the focus;
  // a disabled button does nothing.
  void Press();
  void UserKeyPress(int ascii) override;
};

// Presses the command button `name` of `form` from code (its Click runs, the
// focus stays): error 730 when there is no such control, 438 when it is no
// command button.
void PressButton(Form& form, std::string_view name, int index = -1);

class CheckBox : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "CheckBox"; }

 protected:
  void KeepDesign() override;

 public:
  bool Focusable() const override { return true; }
  std::string Caption;
  int Value() const { return value_; }
  // Raises Click when the value changes, by code or by the user.
  void SetValue(int v);
  void UserClick(int button = vbLeftButton, int shift = 0, Twips x = 0, Twips y = 0) override;
  void UserKeyPress(int ascii) override;

 private:
  int value_ = vbUnchecked;
};

// Option buttons in one container exclude each other.
class OptionButton : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "OptionButton"; }

 protected:
  void KeepDesign() override;

 public:
  bool Focusable() const override { return true; }
  std::string Caption;
  bool Value() const { return value_; }
  // Turning it on raises Click and clears the others of its group (the
  // option buttons of one container).
  void SetValue(bool v);
  void UserClick(int button = vbLeftButton, int shift = 0, Twips x = 0, Twips y = 0) override;

 private:
  bool value_ = false;
};

// A frame or 3-D frame: a container with a caption.
class Frame : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "Frame"; }

 protected:
  void KeepDesign() override;

 public:
  std::string Caption;
};

// A 3-D panel: caption, flood bar and bevels; used as a container, a
// button and a split bar.
class Panel3D : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "Panel3D"; }

 protected:
  void KeepDesign() override;

 public:
  std::string Caption;
  int FloodPercent = 0;
  int FloodType = 0;
  Color FloodColor = vbBlue;
  bool FloodShowPct = false;
  int BevelOuter = 0;
  int BevelInner = 0;
  int BevelWidth = 1;
  int AutoSize = 0;  // 0 none, 1 panel to caption, 2 caption to panel, 3 children to panel
  int Alignment = 0;
};

// Shared by list and combo boxes.
class ListControl : public Control {
 public:
  using Control::Control;

 protected:
  void KeepDesign() override;

 public:
  bool Focusable() const override { return true; }
  bool Sorted = false;
  // Adds an item: sorted (case-insensitively) when Sorted and no index is
  // given, else at `index` (error 5 out of range) or the end.
  void AddItem(std::string item, int index = -1);
  void RemoveItem(int index);
  void Clear();
  int ListCount() const { return static_cast<int>(items_.size()); }
  const std::string& List(int index) const;
  void SetList(int index, std::string text);
  int ItemData(int index) const;
  void SetItemData(int index, int data);
  int NewIndex() const { return new_index_; }
  int ListIndex() const { return list_index_; }
  // Raises Click (error 380 out of range).
  virtual void SetListIndex(int index);
  int TopIndex = 0;

 protected:
  std::vector<std::string> items_;
  std::vector<int> data_;
  std::vector<int> images_;  // beside the items: a list view's pictures
  std::vector<int> indents_;  // and how far each item stands in (pixels)
  int list_index_ = -1;
  int new_index_ = -1;
};

class ImageList;

// A key typed into the editor of an item's text (a list's or a tree's): the
// editor opens with the whole text selected, so that the first key replaces
// it; Backspace takes the last character; other control keys do nothing.
void TypeIntoLabel(std::string& text, bool& selected, int ascii);

// Scroll bars the program runs itself: the screen shows a vertical and a
// horizontal bar as VBar and HBar give them (a bar shows while its max is
// above its min, its thumb at pos, a thumb of the least size) and scrolls
// nothing by itself. What a person does with a shown bar is raised as
// VBarScroll or HBarScroll with the scroll code of the window layer (0 a
// line up or left, 1 down or right, 2 and 3 a page, 4 the thumb let go at
// the position, 5 the thumb dragged to the position, 6 the top, 7 the
// bottom, 8 the end of the scrolling) and the thumb's position.
class ProgramBars {
 public:
  struct Bar {
    int min = 0, max = 0, pos = 0;
    bool Shown() const { return max > min; }
  };
  Bar VBar, HBar;
  Event<int, int> VBarScroll, HBarScroll;

 protected:
  // Raises from `source` a person's use of the bar, if it shows.
  void RaiseBarUse(EventSource& source, bool vertical, int code, int position);
};

class ListBox : public ListControl, public ProgramBars {
 public:
  using ListControl::ListControl;
  std::string_view Kind() const override { return "ListBox"; }

 protected:
  void KeepDesign() override;

 public:
  int MultiSelect = 0;
  // The list's own points count its items in rows of ItemHeight twips from
  // TopIndex at its top: ItemAt gives the item under a point's y in those
  // rows (-1 off the items). The screen hands the list's events the point of
  // the item it shows under the pointer in those rows, whatever the height
  // and scroll of the rows it draws.
  Twips ItemHeight = 240;
  // The height of the rows the screen draws the items in (their font and
  // pictures decide it), set by the screen once it shows the list; 0 where
  // none shows it.
  Twips DrawnItemHeight = 0;
  // The height of the part of the list that shows its items (less its border
  // and a scroll bar along its bottom), set by the screen as it shows the
  // list; 0 where none shows it.
  Twips DrawnViewHeight = 0;
  // Likewise the width of that part (less a scroll bar along its side).
  Twips DrawnViewWidth = 0;
  int ItemAt(Twips y) const;
  bool Selected(int index) const;
  void SetSelected(int index, bool s);
  // The press and release at a point of the item (list coordinates); by
  // default, in a list that places its items' texts (TextLeft), a point on
  // the item's text where the list shows it, else the list's middle.
  void UserClickItem(int index, Twips x = -1, Twips y = -1);
  // The second press of a double click on the item whose first press was a
  // click: the editor that click opened goes, then DblClick.
  void UserSecondClickItem(int index);

  // The colours the selected item is drawn in, its background and its text,
  // whether or not the list has the focus; the system's highlight colours
  // (the defaults) are the screen's.
  Color SelBackColor = 0x8000000D, SelForeColor = 0x8000000E;
  // A list view's small pictures: each item shows the picture of its image
  // (0-based in SmallIcons; -1, the default, none) before its text, drawn in
  // a square of PictureSize pixels.
  const ImageList* SmallIcons = nullptr;
  int PictureSize = 16;
  int ItemImage(int index) const;
  void SetItemImage(int index, int image);
  // How far an item stands in from the list's left edge, its picture and its
  // text alike (pixels; 0, the default, at the edge): the lines of an outline.
  int ItemIndent(int index) const;
  void SetItemIndent(int index, int pixels);
  // With PictureClicks set, a press on an item's picture (with SmallIcons)
  // rather than on its text: MouseDown and the focus as for any press, then
  // ItemPictureClick with the item; the list's own selection stays as it is
  // and no Click is raised. Unset, the picture is part of the item.
  bool PictureClicks = false;
  Event<int> ItemPictureClick;
  // With PictureClicks set, the item whose picture lies under a point of the
  // list (its picture stands in the PictureColumn pixels of its row from the
  // item's indent on); -1 on an item's text, left of its indent, off the
  // items, or on an item that shows none.
  int PictureColumn() const { return PictureSize + 4; }
  int ItemPictureAt(Twips x, Twips y) const;
  // Where an item's picture and text stand in its row, from its indent
  // (pixels). With TextLeft 0 (the default) the screen lays them out as
  // above. With TextLeft set, the picture stands in its square from
  // PictureLeft on and the text from TextLeft on, and the selected item's
  // highlight runs from TextLeft to the row's end (its picture is drawn as
  // it is); a press on the picture's square is on the picture, one from
  // TextLeft on is on the text, and one elsewhere in the row is on neither:
  // MouseDown and MouseUp only, no Click, the selection stays as it is.
  int PictureLeft = 0;
  int TextLeft = 0;
  // The item whose text lies under a point of the list; -1 off the items or
  // (with TextLeft set) left of its text, or (unset) on its picture.
  int ItemTextAt(Twips x, Twips y) const;

 private:
  // A point of item `index` as shown: on its picture, or on its text.
  std::pair<Twips, Twips> ItemPoint(int index, bool picture) const;

 public:
  // By default the press is on the middle of the picture.
  void UserClickItemPicture(int index, Twips x = -1, Twips y = -1);
  // With OwnBars set the list's scroll bars are the program's (ProgramBars),
  // in place of its own: the program moves the list (TopIndex) and sets the
  // bars anew.
  bool OwnBars = false;
  // A person's use of a bar; nothing where the list runs its own bars or
  // the bar is not shown.
  void UserScrollBar(bool vertical, int code, int position = 0);
  // Editing an item's text in place (LabelEdit set): StartLabelEdit opens
  // the editor on the item with its text, all of it selected, as does a
  // person's click on the item already selected of a single-selection list
  // that has the focus (a double click opens none; a click on another item
  // ends the edit as Enter does); the keys typed
  // while the list has the focus go to it (the first replaces the selected
  // text, Backspace takes the last character; Enter ends the edit and Escape
  // cancels it, unless a default or cancel button takes them); EndLabelEdit
  // closes it and raises AfterLabelEdit with the item, whether the edit was
  // cancelled, and the text typed. Removing or clearing items closes it
  // without a word.
  bool LabelEdit = false;
  void StartLabelEdit(int index);
  void EndLabelEdit(bool cancel);
  int EditedItem() const { return edited_; }
  void RemoveItem(int index);
  void Clear();
  const std::string& EditText() const { return edit_text_; }
  bool EditTextSelected() const { return edited_ >= 0 && edit_selected_; }
  Event<int, bool, std::string> AfterLabelEdit;
  void UserKeyPress(int ascii) override;
  // The keys that move the selection of a single-selection list: Up and
  // Down to the item before or after it, Home and End to the first and
  // last, Page Up and Page Down by the rows the list shows less one; with
  // nothing selected a key selects the first item. Each change is the
  // list's ListIndex, with its Click. None while an item's text is edited.
  void UserKeyDown(int code, int shift) override;

 private:
  std::vector<int> selected_;
  int edited_ = -1;
  std::string edit_text_;
  bool edit_selected_ = false;
};

// An editable combo box (style 0) or a drop-down list (style 2).
class ComboBox : public ListControl {
 public:
  using ListControl::ListControl;
  std::string_view Kind() const override { return "ComboBox"; }

 protected:
  void KeepDesign() override;

 public:
  int Style = 0;
  const std::string& Text() const { return text_; }
  // Change only when the text differs (style 0).
  void SetText(std::string text);
  void SetListIndex(int index) override;
  int SelStart() const { return sel_start_; }
  int SelLength() const { return sel_length_; }
  void SetSelStart(int s);
  void SetSelLength(int n);
  std::string SelText() const override;
  void SetSelText(std::string_view s) override;
  Event<> Change;
  void UserKeyPress(int ascii) override;
  // The edit field's caret keys, as a text box's (style 0 only).
  void UserKeyDown(int code, int shift) override;
  // The user picks an item from the drop-down: text, Click.
  void UserChoose(int index);
  // Raised as the list drops down, before it is shown.
  Event<> DropDown;
  // The user opens the list: the box takes the focus, then DropDown.
  void UserDropDown();

 private:
  std::string text_;
  int sel_start_ = 0, sel_length_ = 0;
};

class Image : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "Image"; }

 protected:
  void KeepDesign() override;

 public:
  forms::Picture Picture;
  bool Stretch = false;
};

// Pictures by key and by 1-based index.
class ImageList : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "ImageList"; }

 protected:
  void KeepDesign() override;

 public:
  void Add(std::string key, Picture picture);
  // Error 35601 when the key is not there.
  Picture Get(std::string_view key) const;
  // nullptr when the key is not there.
  Picture Find(std::string_view key) const;
  Picture Get(int index) const;
  int Count() const { return static_cast<int>(images_.size()); }

 private:
  std::vector<std::pair<std::string, Picture>> images_;
};

class PictureBox : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "PictureBox"; }

 protected:
  void KeepDesign() override;

 public:
  int Align = 0;  // 1 top, 2 bottom, 3 left, 4 right
  // Shown as a small window of its own above its form's window (no frame
  // of the window layer's: what it holds draws its caption), its Left and
  // Top from the form's client area as when it was floated; Align is 0.
  bool Floating = false;
  forms::Picture Picture;
  bool AutoRedraw = false;
  int BorderStyle = 1;  // 0 none, 1 fixed single
};

class Shape : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "Shape"; }

 protected:
  void KeepDesign() override;

 public:
  int ShapeKind = 0;
  Color FillColor = vbBlack;
  int FillStyle = 1;
  Color BorderColor = vbBlack;
  int BorderWidth = 1;
};

class LineControl : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "Line"; }

 protected:
  void KeepDesign() override;

 public:
  Twips X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  Color BorderColor = vbBlack;
  int BorderWidth = 1;
};

// A surface the program draws lines of text on: each run of text at a
// pixel position of its own (its left edge and its top, which may lie off
// the surface's left or top edge), in the surface's font and fore colour on
// its back colour. A person selects nothing on it. Its scroll bars are the
// program's (ProgramBars), along its right and bottom edges.
class TextSurface : public Control, public ProgramBars {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "TextSurface"; }

 protected:
  void KeepDesign() override;

 public:
  struct Run {
    int x = 0, y = 0;
    std::string text;
    bool operator==(const Run&) const = default;
  };
  std::vector<Run> Runs;
  // The size of the part that shows the runs (less the bars shown), set by
  // the screen as it shows the surface; 0 where none shows it.
  Twips DrawnViewWidth = 0, DrawnViewHeight = 0;
  // A person's use of a bar; nothing where the bar is not shown.
  void UserScrollBar(bool vertical, int code, int position = 0);
};

class StatusBar : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "StatusBar"; }

 protected:
  void KeepDesign() override;

 public:
  int Style = 0;  // 1: simple text
  std::string SimpleText;
  std::vector<std::string> Panels;
};

struct TabItem {
  std::string key;
  std::string caption;
  std::string tool_tip;
  int image = 0;
};

// A tab strip: tabs with key, caption and tip; 1-based indexes.
class TabStrip : public Control {
 public:
  using Control::Control;
  std::string_view Kind() const override { return "TabStrip"; }

 protected:
  void KeepDesign() override;

 public:
  bool Focusable() const override { return true; }
  // Adds a tab at `index` (0: the end); error 35602 for a key in use.
  TabItem& Add(std::string key, std::string caption, int index = 0);
  // Removes the tab at `index` (error 35600 out of range); the selection
  // stays on its tab, or falls to the first when that tab goes.
  void Remove(int index);
  int Count() const { return static_cast<int>(tabs_.size()); }
  TabItem& Tab(int index);
  // 1-based index of `key`; error 35601 when none.
  int IndexOf(std::string_view key) const;
  int SelectedIndex() const { return selected_; }
  // Selecting from code raises Click when the selection changes.
  void Select(int index);
  void Select(std::string_view key) { Select(IndexOf(key)); }
  // A person's click on the tab at `index`, at (`x`, `y`) inside the strip;
  // with no point, on the row of tabs along its top.
  void UserSelect(int index, Twips x = 0, Twips y = 0);

 private:
  std::vector<TabItem> tabs_;
  int selected_ = 0;
};

// A tabbed dialog: pages 0..Tabs-1 that hold controls (SetContainer with a
// page).
class TabDialog : public Control {
 public:
  TabDialog(Form* form, std::string name, int index = -1, int tabs = 3);
  std::string_view Kind() const override { return "TabDialog"; }

 protected:
  void KeepDesign() override;

 public:
  bool Focusable() const override { return true; }
  int Tabs() const { return static_cast<int>(captions_.size()); }
  int Tab() const { return tab_; }
  // Changing the page raises Click with the previous page (code or user).
  void SetTab(int tab);
  bool TabEnabled(int tab) const;
  void SetTabEnabled(int tab, bool e);
  const std::string& TabCaption(int tab) const;
  void SetTabCaption(int tab, std::string caption);
  Event<int> TabClick;  // previous tab
  void UserSelect(int tab);

 private:
  std::vector<std::string> captions_;
  std::vector<bool> enabled_tabs_;
  int tab_ = 0;
};

// A timer; fires only inside waits (modal waits, DoEvents, Sleep, the
// scripted user's Wait), by due time on the clock in force.
class Timer : public Control, private internal::TimerSlot {
 public:
  Timer(Form* form, std::string name, int index = -1);
  ~Timer() override;
  std::string_view Kind() const override { return "Timer"; }

 protected:
  void KeepDesign() override;

 public:
  int Interval() const { return interval_; }
  // Setting Interval, or switching Enabled on, restarts the count; both load
  // the form.
  void SetInterval(int ms);
  void SetEnabled(bool e) override;
  Event<> TimerEvent;

 private:
  std::optional<std::uint64_t> Due() const override;
  void Fire() override;
  void Restart();
  int interval_ = 0;
  std::uint64_t start_ = 0;
};

}  // namespace platform::forms
