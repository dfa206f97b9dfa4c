#include "platform/forms/controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <tuple>
#include <utility>

#include "platform/base/clock.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"

namespace platform::forms {

namespace {
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }
// A typed key in an editing control: Backspace removes the selection or the
// character before the caret, a character replaces the selection.
// The key's code is a character: ASCII below 128, else its code point,
// which goes into the text as UTF-8.
void TypeInto(Control& c, const std::string& text, int ascii, int& sel_start, int& sel_length) {
  if (ascii == vbKeyBack) {
    if (sel_length == 0 && sel_start > 0) {
      const auto before = platform::Utf8PreviousChar(text, static_cast<std::size_t>(sel_start));
      sel_length = sel_start - static_cast<int>(before);
      sel_start = static_cast<int>(before);
    }
    c.SetSelText("");
  } else if (ascii >= 32 && ascii != 127) {
    c.SetSelText(platform::Utf8Encode(static_cast<char32_t>(ascii)));
  }
}

// A caret key in an editing control: Left and Right move by a character,
// Home and End to the ends of the text; with Shift they reach from the
// selection's other end instead; Delete removes the selection or the
// character after the caret. False for other keys.
bool CaretKey(Control& c, const std::string& text, int code, int shift, int& sel_start, int& sel_length) {
  const int size = static_cast<int>(text.size());
  const bool extend = (shift & vbShiftMask) != 0;
  int from = sel_start, to = sel_start + sel_length;
  switch (code) {
    case vbKeyHome:
      if (extend) return sel_start = 0, sel_length = to, true;
      return sel_start = 0, sel_length = 0, true;
    case vbKeyEnd:
      if (extend) return sel_length = size - from, true;
      return sel_start = size, sel_length = 0, true;
    case vbKeyLeft:
      if (extend) return false;
      sel_start = sel_length > 0 ? from
                                 : static_cast<int>(platform::Utf8PreviousChar(text, static_cast<std::size_t>(from)));
      sel_length = 0;
      return true;
    case vbKeyRight:
      if (extend) return false;
      sel_start = sel_length > 0 || from >= size
                      ? to
                      : from + static_cast<int>(platform::Utf8CharLength(text, static_cast<std::size_t>(from)));
      sel_length = 0;
      return true;
    case vbKeyDelete:
      if (shift != 0) return false;
      if (sel_length == 0 && from < size)
        sel_length = static_cast<int>(platform::Utf8CharLength(text, static_cast<std::size_t>(from)));
      c.SetSelText("");
      return true;
    default:
      return false;
  }
}

bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) < std::tolower(y);
  });
}
}  // namespace

// ---- TextBox -------------------------------------------------------------------

TextBox::TextBox(Form* form, std::string name, int index) : Control(form, std::move(name), index) {
  BackColor = vbWindowBackground;
  ForeColor = vbWindowText;
}

void TextBox::SetText(std::string text) {
  // MaxLength limits typing only; code may set a longer text.
  if (text == text_) return;
  if (!user_edit_) {
    undo_.reset();
    typing_run_ = false;
  }
  text_ = std::move(text);
  sel_start_ = std::min(sel_start_, static_cast<int>(text_.size()));
  sel_length_ = 0;
  Raise(Change, "Change");
}

void TextBox::SetSelStart(int s) {
  if (s < 0) RaiseError(kErrInvalidPropertyValue, "SelStart");
  sel_start_ = std::min(s, static_cast<int>(text_.size()));
  sel_length_ = 0;
}

void TextBox::SetSelLength(int n) {
  if (n < 0) RaiseError(kErrInvalidPropertyValue, "SelLength");
  sel_length_ = std::min(n, static_cast<int>(text_.size()) - sel_start_);
}

std::string TextBox::SelText() const {
  return text_.substr(static_cast<std::size_t>(sel_start_), static_cast<std::size_t>(sel_length_));
}

void TextBox::SetSelText(std::string_view s) {
  std::string t = text_;
  t.replace(static_cast<std::size_t>(sel_start_), static_cast<std::size_t>(sel_length_), s);
  // Refused, as typing past the limit (a count of characters).
  if (MaxLength > 0 && platform::Utf8Length(t) > static_cast<std::size_t>(MaxLength)) return;
  int caret = sel_start_ + static_cast<int>(s.size());
  SetText(std::move(t));
  sel_start_ = caret;
  sel_length_ = 0;
}

template <class Edit>
void TextBox::UserEdit(Edit edit) {
  Undone before{text_, sel_start_, sel_length_};
  user_edit_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{user_edit_};
  edit();
  if (text_ == before.text) {
    // A caret move (or a key that changed nothing) ends the run of typing.
    if (sel_start_ != before.sel_start || sel_length_ != before.sel_length) typing_run_ = false;
    return;
  }
  if (!typing_run_) undo_ = std::move(before);
  typing_run_ = true;
}

void TextBox::UserKeyPress(int ascii) {
  if (!Locked) UserEdit([&] { TypeInto(*this, text_, ascii, sel_start_, sel_length_); });
}

void TextBox::UserKeyDown(int code, int shift) {
  if (Locked && code == vbKeyDelete) return;
  UserEdit([&] { CaretKey(*this, text_, code, shift, sel_start_, sel_length_); });
}

void TextBox::Undo() {
  if (Locked || !undo_) return;
  Undone back = std::move(*undo_);
  Undone now{text_, sel_start_, sel_length_};
  user_edit_ = true;
  SetText(back.text);
  user_edit_ = false;
  sel_start_ = std::min(back.sel_start, static_cast<int>(text_.size()));
  sel_length_ = std::min(back.sel_length, static_cast<int>(text_.size()) - sel_start_);
  undo_ = std::move(now);
  typing_run_ = false;
}

void TextBox::Copy() {
  if (sel_length_ > 0 && PasswordChar.empty()) Clipboard().SetText(SelText());
}

void TextBox::Cut() {
  if (Locked || sel_length_ == 0 || !PasswordChar.empty()) return;
  Copy();
  typing_run_ = false;
  UserEdit([&] { SetSelText(""); });
  typing_run_ = false;
}

void TextBox::Paste() {
  if (Locked || !Clipboard().GetFormat(vbCFText)) return;
  std::string text = Clipboard().GetText();
  if (!MultiLine) text = text.substr(0, text.find_first_of("\r\n"));
  typing_run_ = false;
  UserEdit([&] { SetSelText(text); });
  typing_run_ = false;
}

// ---- buttons -------------------------------------------------------------------

void CommandButton::Press() {
  if (Enabled()) Raise(Click, "Click");
}

void PressButton(Form& form, std::string_view name, int index) {
  auto* button = dynamic_cast<CommandButton*>(&form.Ctl(name, index));
  if (!button) RaiseError(kErrNotSupported, std::string(name) + " is no command button");
  button->Press();
}

void CommandButton::UserKeyPress(int ascii) {
  if (ascii == vbKeySpace) Raise(Click, "Click");
}

void CheckBox::SetValue(int v) {
  if (v < vbUnchecked || v > vbGrayed) RaiseError(kErrInvalidPropertyValue, "Value");
  if (v == value_) return;
  value_ = v;
  Raise(Click, "Click");
}

void CheckBox::UserClick(int button, int shift, Twips x, Twips y) {
  // The value flips on the release, before Click.
  bool reached = UserPress(button, shift, x, y);
  UserRelease(button, shift, x, y);
  if (button == vbLeftButton && reached && Reachable()) SetValue(value_ == vbChecked ? vbUnchecked : vbChecked);
}

void CheckBox::UserKeyPress(int ascii) {
  if (ascii == vbKeySpace) SetValue(value_ == vbChecked ? vbUnchecked : vbChecked);
}

void OptionButton::SetValue(bool v) {
  if (!v || value_) {
    value_ = v;
    return;
  }
  for (Control* c : form().Controls())
    if (auto* o = dynamic_cast<OptionButton*>(c); o && o != this && o->container() == container()) o->value_ = false;
  value_ = true;
  Raise(Click, "Click");
}

void OptionButton::UserClick(int button, int shift, Twips x, Twips y) {
  bool reached = UserPress(button, shift, x, y);
  UserRelease(button, shift, x, y);
  if (button == vbLeftButton && reached && Reachable() && !value_) SetValue(true);
}

// ---- lists -------------------------------------------------------------------

void ListControl::AddItem(std::string item, int index) {
  int n = ListCount();
  if (index > n || index < -1) RaiseError(kErrInvalidCall, "AddItem index");
  if (index < 0) {
    index = n;
    if (Sorted) {
      auto at = std::upper_bound(items_.begin(), items_.end(), item, LessNoCase);
      index = static_cast<int>(at - items_.begin());
    }
  }
  items_.insert(items_.begin() + index, std::move(item));
  data_.insert(data_.begin() + index, 0);
  images_.insert(images_.begin() + index, -1);
  indents_.insert(indents_.begin() + index, 0);
  new_index_ = index;
  if (list_index_ >= index) ++list_index_;
}

void ListControl::RemoveItem(int index) {
  if (index < 0 || index >= ListCount()) RaiseError(kErrInvalidCall, "RemoveItem index");
  items_.erase(items_.begin() + index);
  data_.erase(data_.begin() + index);
  images_.erase(images_.begin() + index);
  indents_.erase(indents_.begin() + index);
  if (list_index_ == index) list_index_ = -1;
  else if (list_index_ > index) --list_index_;
}

void ListControl::Clear() {
  items_.clear();
  data_.clear();
  images_.clear();
  indents_.clear();
  list_index_ = -1;
  new_index_ = -1;
}

const std::string& ListControl::List(int index) const {
  static const std::string empty;
  if (index < 0 || index >= ListCount()) return empty;  // the run time reads "" outside the list
  return items_[static_cast<std::size_t>(index)];
}

void ListControl::SetList(int index, std::string text) {
  if (index < 0 || index >= ListCount()) RaiseError(kErrInvalidPropertyArrayIndex, "List");
  items_[static_cast<std::size_t>(index)] = std::move(text);
}

int ListControl::ItemData(int index) const {
  if (index < 0 || index >= ListCount()) RaiseError(kErrInvalidPropertyArrayIndex, "ItemData");
  return data_[static_cast<std::size_t>(index)];
}

void ListControl::SetItemData(int index, int data) {
  if (index < 0 || index >= ListCount()) RaiseError(kErrInvalidPropertyArrayIndex, "ItemData");
  data_[static_cast<std::size_t>(index)] = data;
}

void ListControl::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) RaiseError(kErrInvalidPropertyValue, "ListIndex");
  list_index_ = index;
  Raise(Click, "Click");
}

int ListBox::ItemAt(Twips y) const {
  if (ItemHeight <= 0) return -1;
  const double row = std::floor(y / ItemHeight) + TopIndex;
  return row >= 0 && row < ListCount() ? static_cast<int>(row) : -1;
}

int ListBox::ItemPictureAt(Twips x, Twips y) const {
  if (!PictureClicks || SmallIcons == nullptr) return -1;
  const int index = ItemAt(y);
  if (index < 0 || ItemImage(index) < 0) return -1;
  const Twips px = Screen().TwipsPerPixelX;
  if (TextLeft > 0) {
    const Twips from = (ItemIndent(index) + PictureLeft) * px;
    return x >= from && x < from + PictureSize * px ? index : -1;
  }
  const Twips from = ItemIndent(index) * px;
  return x >= from && x < from + PictureColumn() * px ? index : -1;
}

int ListBox::ItemTextAt(Twips x, Twips y) const {
  const int index = ItemAt(y);
  if (index < 0 || x < 0) return -1;
  if (TextLeft > 0) return x >= (ItemIndent(index) + TextLeft) * Screen().TwipsPerPixelX ? index : -1;
  return ItemPictureAt(x, y) < 0 ? index : -1;
}

bool ListBox::Selected(int index) const {
  if (index < 0 || index >= ListCount()) RaiseError(kErrInvalidPropertyArrayIndex, "Selected");
  if (MultiSelect == 0) return index == list_index_;
  return std::find(selected_.begin(), selected_.end(), index) != selected_.end();
}

void ListBox::SetSelected(int index, bool s) {
  if (index < 0 || index >= ListCount()) RaiseError(kErrInvalidPropertyArrayIndex, "Selected");
  if (MultiSelect == 0) {
    if (s) SetListIndex(index);
    return;
  }
  selected_.erase(std::remove(selected_.begin(), selected_.end(), index), selected_.end());
  if (s) selected_.push_back(index);
  Raise(Click, "Click");
}

int ListBox::ItemImage(int index) const {
  if (index < 0 || index >= ListCount()) RaiseError(kErrInvalidPropertyArrayIndex, "ItemImage");
  return images_[static_cast<std::size_t>(index)];
}

void ListBox::SetItemImage(int index, int image) {
  if (index < 0 || index >= ListCount()) RaiseError(kErrInvalidPropertyArrayIndex, "ItemImage");
  images_[static_cast<std::size_t>(index)] = image;
}

int ListBox::ItemIndent(int index) const {
  if (index < 0 || index >= ListCount()) RaiseError(kErrInvalidPropertyArrayIndex, "ItemIndent");
  return indents_[static_cast<std::size_t>(index)];
}

void ListBox::SetItemIndent(int index, int pixels) {
  if (index < 0 || index >= ListCount()) RaiseError(kErrInvalidPropertyArrayIndex, "ItemIndent");
  indents_[static_cast<std::size_t>(index)] = std::max(pixels, 0);
}

void ListBox::RemoveItem(int index) {
  ListControl::RemoveItem(index);
  edited_ = -1;
}

void ListBox::Clear() {
  ListControl::Clear();
  edited_ = -1;
}

void ListBox::StartLabelEdit(int index) {
  if (!LabelEdit) return;
  if (index < 0 || index >= ListCount()) RaiseError(kErrInvalidCall, "StartLabelEdit");
  edited_ = index;
  edit_text_ = items_[static_cast<std::size_t>(index)];
  edit_selected_ = true;
}

void ListBox::EndLabelEdit(bool cancel) {
  const int index = EditedItem();
  edited_ = -1;
  if (index < 0) return;
  std::string text;
  text.swap(edit_text_);
  RaiseWith(AfterLabelEdit, "AfterLabelEdit", cancel ? "cancelled" : text, index, cancel, text);
}

void ListBox::UserKeyPress(int ascii) {
  if (EditedItem() < 0) return;
  // Enter and Escape that no default or cancel button took end the edit.
  if (ascii == vbKeyReturn || ascii == vbKeyEscape) {
    EndLabelEdit(ascii == vbKeyEscape);
    return;
  }
  TypeIntoLabel(edit_text_, edit_selected_, ascii);
}

void ListBox::UserKeyDown(int code, int shift) {
  if (MultiSelect != 0 || EditedItem() >= 0 || shift != 0 || ListCount() == 0) return;
  const int last = ListCount() - 1, at = list_index_;
  const int page = std::max(1, static_cast<int>(ItemHeight > 0 ? Height / ItemHeight : 1) - 1);
  int to = at;
  if (at < 0 && (code == vbKeyUp || code == vbKeyDown || code == vbKeyPageUp || code == vbKeyPageDown)) to = 0;
  else if (code == vbKeyUp) to = std::max(0, at - 1);
  else if (code == vbKeyDown) to = std::min(last, at + 1);
  else if (code == vbKeyPageUp) to = std::max(0, at - page);
  else if (code == vbKeyPageDown) to = std::min(last, at + page);
  else if (code == vbKeyHome) to = 0;
  else if (code == vbKeyEnd) to = last;
  else return;
  if (to != at) SetListIndex(to);
}

void TypeIntoLabel(std::string& text, bool& selected, int ascii) {
  if (ascii != vbKeyBack && (ascii < 32 || ascii == 127)) return;
  if (selected) text.clear();
  else if (ascii == vbKeyBack && !text.empty()) text.erase(platform::Utf8PreviousChar(text, text.size()));
  selected = false;
  if (ascii != vbKeyBack) text += platform::Utf8Encode(static_cast<char32_t>(ascii));
}

std::pair<Twips, Twips> ListBox::ItemPoint(int index, bool picture) const {
  const Twips px = Screen().TwipsPerPixelX;
  const Twips y = ItemHeight > 0 ? (index - TopIndex) * ItemHeight + ItemHeight / 2 : 0;
  const int indent = ItemIndent(index);
  if (picture) return {(indent + (TextLeft > 0 ? PictureLeft : 0) + PictureSize / 2) * px, y};
  const int text = TextLeft > 0 ? TextLeft : PictureClicks && SmallIcons != nullptr ? PictureColumn() : 0;
  return {(indent + text) * px, y};
}

void ListBox::UserClickItemPicture(int index, Twips x, Twips y) {
  if (index < 0 || index >= ListCount()) throw ScriptFailure(name() + ": no item " + std::to_string(index));
  if (!PictureClicks || SmallIcons == nullptr || ItemImage(index) < 0)
    throw ScriptFailure(name() + ": item " + std::to_string(index) + " shows no picture");
  if (x < 0 || y < 0) std::tie(x, y) = TextLeft <= 0 ? std::pair<Twips, Twips>{0, 0} : ItemPoint(index, true);
  if (UserPress(vbLeftButton, 0, x, y)) RaiseWith(ItemPictureClick, "ItemPictureClick", std::to_string(index), index);
  UserRelease(vbLeftButton, 0, x, y);
}

void ProgramBars::RaiseBarUse(EventSource& source, bool vertical, int code, int position) {
  if (!(vertical ? VBar : HBar).Shown()) return;
  const std::string detail = std::to_string(code) + "," + std::to_string(position);
  if (vertical) source.RaiseWith(VBarScroll, "VBarScroll", detail, code, position);
  else source.RaiseWith(HBarScroll, "HBarScroll", detail, code, position);
}

void ListBox::UserScrollBar(bool vertical, int code, int position) {
  if (OwnBars && Enabled()) RaiseBarUse(*this, vertical, code, position);
}

void TextSurface::UserScrollBar(bool vertical, int code, int position) {
  if (Enabled()) RaiseBarUse(*this, vertical, code, position);
}

void ListBox::UserClickItem(int index, Twips x, Twips y) {
  if (index < 0 || index >= ListCount()) throw ScriptFailure(name() + ": no item " + std::to_string(index));
  if (x < 0 || y < 0) std::tie(x, y) = TextLeft <= 0 ? std::pair<Twips, Twips>{0, 0} : ItemPoint(index, false);
  // A click on another item ends an edit as Enter does; one on the item
  // already selected while the list has the focus edits its text.
  if (edited_ >= 0 && edited_ != index) EndLabelEdit(false);
  if (index >= ListCount()) return;  // the handler removed it
  const bool again = MultiSelect == 0 && list_index_ == index && HasFocus();
  if (UserPress(vbLeftButton, 0, x, y)) {
    if (MultiSelect) SetSelected(index, !Selected(index));
    else if (list_index_ != index) SetListIndex(index);
  }
  UserRelease(vbLeftButton, 0, x, y);
  if (again && LabelEdit && edited_ < 0 && list_index_ == index && index < ListCount()) StartLabelEdit(index);
}

void ListBox::UserSecondClickItem(int index) {
  // A double click edits no text: the editor its first click opened goes.
  if (edited_ >= 0 && edited_ == index) {
    edited_ = -1;
    edit_text_.clear();
  }
  Raise(DblClick, "DblClick");
}

void ComboBox::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  sel_start_ = std::min(sel_start_, static_cast<int>(text_.size()));
  sel_length_ = 0;
  if (Style != 2) Raise(Change, "Change");
}

void ComboBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) RaiseError(kErrInvalidPropertyValue, "ListIndex");
  list_index_ = index;
  text_ = index >= 0 ? items_[static_cast<std::size_t>(index)] : std::string();
  sel_start_ = 0;
  sel_length_ = 0;
  Raise(Click, "Click");
}

void ComboBox::SetSelStart(int s) {
  sel_start_ = Clamp(s, 0, static_cast<int>(text_.size()));
  sel_length_ = 0;
}

void ComboBox::SetSelLength(int n) { sel_length_ = Clamp(n, 0, static_cast<int>(text_.size()) - sel_start_); }

std::string ComboBox::SelText() const {
  return text_.substr(static_cast<std::size_t>(sel_start_), static_cast<std::size_t>(sel_length_));
}

void ComboBox::SetSelText(std::string_view s) {
  if (Style == 2) return;
  std::string t = text_;
  t.replace(static_cast<std::size_t>(sel_start_), static_cast<std::size_t>(sel_length_), s);
  int caret = sel_start_ + static_cast<int>(s.size());
  list_index_ = -1;
  SetText(std::move(t));
  sel_start_ = caret;
  sel_length_ = 0;
}

void ComboBox::UserKeyPress(int ascii) { TypeInto(*this, text_, ascii, sel_start_, sel_length_); }

void ComboBox::UserKeyDown(int code, int shift) {
  // The drop-down list's own keys (Up, Down) are not the edit field's.
  if (Style == 0) CaretKey(*this, text_, code, shift, sel_start_, sel_length_);
}

void ComboBox::UserChoose(int index) {
  if (index < 0 || index >= ListCount()) throw ScriptFailure(name() + ": no item " + std::to_string(index));
  if (!Reachable()) throw ScriptFailure("cannot choose in " + name() + ": hidden or disabled");
  if (!HasFocus()) internal::FocusTo(this);
  if (!HasFocus()) return;
  SetListIndex(index);
}

void ComboBox::UserDropDown() {
  if (!Reachable()) throw ScriptFailure("cannot open the list of " + name() + ": hidden or disabled");
  if (!HasFocus()) internal::FocusTo(this);
  if (!HasFocus()) return;
  Raise(DropDown, "DropDown");
}

// ---- pictures ------------------------------------------------------------------

Picture LoadPicture(std::string name) { return std::make_shared<const PictureData>(PictureData{std::move(name)}); }

void ImageList::Add(std::string key, Picture picture) {
  for (auto& [k, p] : images_)
    if (!key.empty() && k == key) RaiseError(kErrKeyNotUnique, key);
  images_.emplace_back(std::move(key), std::move(picture));
}

Picture ImageList::Get(std::string_view key) const {
  for (auto& [k, p] : images_)
    if (k == key) return p;
  RaiseError(kErrElementNotFound, key);
}

Picture ImageList::Find(std::string_view key) const {
  for (auto& [k, p] : images_)
    if (k == key) return p;
  return nullptr;
}

Picture ImageList::Get(int index) const {
  if (index < 1 || index > Count()) RaiseError(kErrElementNotFound, std::to_string(index));
  return images_[static_cast<std::size_t>(index - 1)].second;
}

// ---- tabs ----------------------------------------------------------------------

TabItem& TabStrip::Add(std::string key, std::string caption, int index) {
  for (auto& t : tabs_)
    if (!key.empty() && t.key == key) RaiseError(kErrKeyNotUnique, key);
  if (index < 0 || index > Count() + 1) RaiseError(kErrInvalidCall, "tab index");
  std::size_t at = index == 0 ? tabs_.size() : static_cast<std::size_t>(index - 1);
  tabs_.insert(tabs_.begin() + static_cast<long>(at), TabItem{std::move(key), std::move(caption), {}, 0});
  if (selected_ == 0) selected_ = 1;
  else if (static_cast<int>(at) < selected_) ++selected_;
  return tabs_[at];
}

TabItem& TabStrip::Tab(int index) {
  if (index < 1 || index > Count()) RaiseError(kErrElementNotFound, std::to_string(index));
  return tabs_[static_cast<std::size_t>(index - 1)];
}

int TabStrip::IndexOf(std::string_view key) const {
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i].key == key) return static_cast<int>(i) + 1;
  RaiseError(kErrElementNotFound, key);
}

void TabStrip::Remove(int index) {
  if (index < 1 || index > Count()) RaiseError(35600, std::to_string(index));
  tabs_.erase(tabs_.begin() + (index - 1));
  if (selected_ == index) selected_ = tabs_.empty() ? 0 : 1;
  else if (selected_ > index) --selected_;
}

void TabStrip::Select(int index) {
  if (index < 1 || index > Count()) RaiseError(kErrElementNotFound, std::to_string(index));
  if (index == selected_) return;
  selected_ = index;
  Raise(Click, "Click");
}

void TabStrip::UserSelect(int index, Twips x, Twips y) {
  // The tabs lie along the top; the strip's page below them may be
  // covered by the controls that its tabs show.
  if (!x && !y) {
    x = Width / 2;
    y = 120;
  }
  if (UserPress(vbLeftButton, 0, x, y)) Select(index);
  UserRelease(vbLeftButton, 0, x, y);
}

TabDialog::TabDialog(Form* form, std::string name, int index, int tabs)
    : Control(form, std::move(name), index), captions_(static_cast<std::size_t>(tabs)),
      enabled_tabs_(static_cast<std::size_t>(tabs), true) {
  for (int i = 0; i < tabs; ++i) captions_[static_cast<std::size_t>(i)] = "Tab " + std::to_string(i);
}

void TabDialog::SetTab(int tab) {
  if (tab < 0 || tab >= Tabs()) RaiseError(kErrInvalidPropertyValue, "Tab");
  if (tab == tab_) return;
  int previous = tab_;
  tab_ = tab;
  RaiseWith(TabClick, "Click", std::to_string(previous), previous);
}

bool TabDialog::TabEnabled(int tab) const {
  if (tab < 0 || tab >= Tabs()) RaiseError(kErrInvalidPropertyArrayIndex, "TabEnabled");
  return enabled_tabs_[static_cast<std::size_t>(tab)];
}

void TabDialog::SetTabEnabled(int tab, bool e) {
  if (tab < 0 || tab >= Tabs()) RaiseError(kErrInvalidPropertyArrayIndex, "TabEnabled");
  enabled_tabs_[static_cast<std::size_t>(tab)] = e;
}

const std::string& TabDialog::TabCaption(int tab) const {
  if (tab < 0 || tab >= Tabs()) RaiseError(kErrInvalidPropertyArrayIndex, "TabCaption");
  return captions_[static_cast<std::size_t>(tab)];
}

void TabDialog::SetTabCaption(int tab, std::string caption) {
  if (tab < 0 || tab >= Tabs()) RaiseError(kErrInvalidPropertyArrayIndex, "TabCaption");
  captions_[static_cast<std::size_t>(tab)] = std::move(caption);
}

void TabDialog::UserSelect(int tab) {
  if (tab < 0 || tab >= Tabs() || !enabled_tabs_[static_cast<std::size_t>(tab)])
    throw ScriptFailure(name() + ": tab " + std::to_string(tab) + " cannot be chosen");
  if (UserPress()) SetTab(tab);
  UserRelease();
}

// ---- timer -----------------------------------------------------------------------

Timer::Timer(Form* form, std::string name, int index) : Control(form, std::move(name), index) {
  TabStop = false;
  internal::RegisterTimer(this);
}

Timer::~Timer() { internal::UnregisterTimer(this); }

void Timer::Restart() { start_ = TickMs(); }

void Timer::SetInterval(int ms) {
  if (ms < 0 || ms > 65535) RaiseError(kErrInvalidPropertyValue, "Interval");
  form().Load();
  interval_ = ms;
  Restart();
}

void Timer::SetEnabled(bool e) {
  form().Load();
  // Switching a running timer on again does not restart its count.
  if (e && !Enabled()) Restart();
  Control::SetEnabled(e);
}

std::optional<std::uint64_t> Timer::Due() const {
  if (!Enabled() || interval_ <= 0 || !form().Loaded() || Ended()) return std::nullopt;
  return start_ + static_cast<std::uint64_t>(interval_);
}

void Timer::Fire() {
  start_ = TickMs();
  Raise(TimerEvent, "Timer");
}

}  // namespace platform::forms

namespace platform::forms {

// ---- design values (see Control::KeepDesign) -----------------------------------

void Label::KeepDesign() { Keep(Caption, Alignment, AutoSize, WordWrap); }
void TextBox::KeepDesign() {
  Keep(text_, sel_start_, sel_length_, MaxLength, PasswordChar, MultiLine, ScrollBars, Locked, TabWidth, Colours);
}
void CommandButton::KeepDesign() { Keep(Caption, Default, Cancel, Picture); }
void CheckBox::KeepDesign() { Keep(Caption, value_); }
void OptionButton::KeepDesign() { Keep(Caption, value_); }
void Frame::KeepDesign() { Keep(Caption); }
void Panel3D::KeepDesign() {
  Keep(Caption, FloodPercent, FloodType, FloodColor, FloodShowPct, BevelOuter, BevelInner, BevelWidth, AutoSize,
       Alignment);
}
void ListControl::KeepDesign() { Keep(Sorted, items_, data_, images_, indents_, list_index_, new_index_, TopIndex); }
void ListBox::KeepDesign() {
  ListControl::KeepDesign();
  Keep(MultiSelect, ItemHeight, SelBackColor, SelForeColor, selected_, SmallIcons, PictureSize, PictureLeft, TextLeft, PictureClicks, LabelEdit, edited_,
       edit_text_, edit_selected_);
}
void ComboBox::KeepDesign() {
  ListControl::KeepDesign();
  Keep(Style, text_, sel_start_, sel_length_);
}
void Image::KeepDesign() { Keep(Picture, Stretch); }
void ImageList::KeepDesign() { Keep(images_); }
void PictureBox::KeepDesign() { Keep(Align, Floating, Picture, AutoRedraw, BorderStyle); }
void Shape::KeepDesign() { Keep(ShapeKind, FillColor, FillStyle, BorderColor, BorderWidth); }
void LineControl::KeepDesign() { Keep(X1, Y1, X2, Y2, BorderColor, BorderWidth); }
void TextSurface::KeepDesign() { Keep(Runs, VBar, HBar); }
void StatusBar::KeepDesign() { Keep(Style, SimpleText, Panels); }
void TabStrip::KeepDesign() { Keep(tabs_, selected_); }
void TabDialog::KeepDesign() { Keep(captions_, enabled_tabs_, tab_); }
void Timer::KeepDesign() {
  Keep(interval_);
  OnRestore([this] { Restart(); });
}

}  // namespace platform::forms
