#include "design/builder/wizards/column_lists.h"

#include <vector>

#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"

namespace wizards {

namespace forms = platform::forms;

void SplitColumnEntry(const std::string& entry, std::string& table, std::string& column) {
  std::string rest = entry;
  if (rest.rfind("*_", 0) == 0) rest.erase(0, 2);
  else if (!rest.empty() && (rest[0] == '*' || rest[0] == '_')) rest.erase(0, 1);
  rest = platform::ToUpperAscii(rest);
  const auto dot = rest.find('.');
  table = dot == std::string::npos ? rest : rest.substr(0, dot);
  column = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
}

std::string ServerComObjectName(const std::string& module) {
  std::string name = platform::ToUpperAscii(platform::Trim(module));
  for (char& c : name)
    if (c == '_') c = 'x';
  return name + "DBEntity";
}

std::string ServerModuleOf(const std::string& object) {
  const auto end = object.find("DBEntity");
  std::string name = object.substr(0, end);
  for (char& c : name)
    if (c == 'x') c = '_';
  return platform::ToUpperAscii(platform::Trim(name));
}

std::string PanelName(int list) {
  return list == 0 ? "WOLK_PC_DBOX_BP" : "WOLK_PC_DBOX_E" + std::to_string(list);
}

ColumnLists::ColumnLists(forms::Form* form)
    : available_col(form, "available_col"),
      included_col(form, "included_col"),
      tab_define_form(form, "tab_define_form"),
      com_right_one(form, "com_right_one"),
      com_right_all(form, "com_right_all"),
      com_left_one(form, "com_left_one"),
      com_left_all(form, "com_left_all"),
      com_up(form, "com_up"),
      com_down(form, "com_down"),
      txt_caption(form, "txt_caption"),
      main_caption(form, "main_caption"),
      form_(form) {
  available_col.Sorted = true;
  main_caption.Caption = "Attributes";
  for (int k = 1; k <= 8; ++k) {
    auto& box = captions_[static_cast<std::size_t>(k - 1)];
    box = std::make_unique<forms::TextBox>(form, "tab" + std::to_string(k) + "_caption");
    box->MaxLength = 30;
    box->SetVisible(false);
    forms::TextBox* b = box.get();
    b->GotFocus += [b] {
      b->SetSelStart(0);
      b->SetSelLength(static_cast<int>(b->Text().size()));
    };
  }
  for (int k = 1; k <= 8; ++k) {
    auto& list = tabs_[static_cast<std::size_t>(k - 1)];
    list = std::make_unique<forms::ListBox>(form, "included_col_tab" + std::to_string(k));
    list->SetVisible(false);
  }
  com_right_one.Caption = ">";
  com_right_all.Caption = ">>";
  com_left_one.Caption = "<";
  com_left_all.Caption = "<<";
  com_up.Caption = "Up";
  com_down.Caption = "Down";
  tab_define_form.Add("main_tab", "Main");
  com_right_one.Click += [this] { MoveOneIn(); };
  com_right_all.Click += [this] { MoveAllIn(); };
  com_left_one.Click += [this] { MoveOneOut(); };
  com_left_all.Click += [this] { MoveAllOut(); };
  com_up.Click += [this] { MoveUp(); };
  com_down.Click += [this] { MoveDown(); };
  tab_define_form.Click += [this] { TabClicked(); };
  available_col.Click += [this] {
    if (EntrySelected) EntrySelected(-1);
  };
  for (int k = 0; k <= 8; ++k)
    Included(k).Click += [this, k] {
      if (EntrySelected) EntrySelected(k);
    };
}

forms::ListBox& ColumnLists::Included(int list) {
  return list <= 0 || list > 8 ? included_col : *tabs_[static_cast<std::size_t>(list - 1)];
}

int ColumnLists::CurrentIndex() {
  const int selected = tab_define_form.SelectedIndex();
  if (selected < 1) return 0;
  const std::string& key = tab_define_form.Tab(selected).key;
  if (key.size() == 8 && key.rfind("tab", 0) == 0 && key[3] >= '1' && key[3] <= '8') return key[3] - '0';
  return 0;
}

int ColumnLists::Find(const forms::ListBox& list, const std::string& text) {
  for (int i = 0; i < list.ListCount(); ++i)
    if (list.List(i) == text) return i;
  return -1;
}

void ColumnLists::SelectAt(forms::ListBox& list, int index) {
  if (list.ListCount() == 0) return;
  if (index >= list.ListCount()) index = list.ListCount() - 1;
  list.SetListIndex(index);
}

bool ColumnLists::DuplicateColumn(forms::ListBox& list, int list_index, const std::string& entry) {
  // A grid of a select-table module shows each column name once.
  if (list_index != 0 || (IsMtab && IsMtab()) || design::gVsProjectType == "ClientOnly") return false;
  std::string table, column;
  SplitColumnEntry(entry, table, column);
  for (int i = 0; i < list.ListCount(); ++i) {
    std::string t, c;
    SplitColumnEntry(list.List(i), t, c);
    if (c == column) {
      forms::MsgBox("Duplicate column names are not allowed in the included list.\r\nThe column '" +
                        platform::ToLowerAscii(column) + "' is already included.",
                    forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
      return true;
    }
  }
  return false;
}

void ColumnLists::MoveOneIn() {
  if (available_col.ListCount() == 0) return;
  const int list_index = CurrentIndex();
  forms::ListBox& list = Included(list_index);
  const int at = available_col.ListIndex();
  if (at >= 0) {
    const std::string entry = available_col.List(at);
    if (Find(list, entry) < 0 && !DuplicateColumn(list, list_index, entry)) {
      list.AddItem(entry);
      list.SetListIndex(0);
      for (auto* b : {&com_left_one, &com_left_all, &com_up, &com_down}) b->SetEnabled(true);
      available_col.RemoveItem(at);
      SelectAt(available_col, at);
    }
  }
  if (available_col.ListCount() == 0) {
    com_right_one.SetEnabled(false);
    com_right_all.SetEnabled(false);
  }
}

void ColumnLists::MoveAllIn() {
  if (available_col.ListCount() == 0) return;
  const int list_index = CurrentIndex();
  forms::ListBox& list = Included(list_index);
  std::vector<std::string> aside;
  for (int i = 0; i < available_col.ListCount(); ++i) {
    const std::string entry = available_col.List(i);
    if (Find(list, entry) >= 0) continue;
    if (DuplicateColumn(list, list_index, entry)) {
      aside.push_back(entry);
      continue;
    }
    list.AddItem(entry);
    list.SetListIndex(0);
    for (auto* b : {&com_left_one, &com_left_all, &com_up, &com_down}) b->SetEnabled(true);
  }
  available_col.Clear();
  for (const std::string& entry : aside) available_col.AddItem(entry);
  com_right_one.SetEnabled(false);
  com_right_all.SetEnabled(false);
}

void ColumnLists::MoveOneOut() {
  const int list_index = CurrentIndex();
  forms::ListBox& list = Included(list_index);
  if (list.ListCount() == 0) return;
  const int at = list.ListIndex();
  if (at >= 0) {
    const std::string entry = list.List(at);
    if (Find(available_col, entry) < 0) {
      if (list_index == 0 && !entry.empty() && entry[0] == '*') {
        forms::MsgBox((IsMtab && IsMtab()) ? "The primary key columns must be included in the main form."
                                           : "The primary key columns must be included in the grid.",
                      forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
      } else {
        available_col.AddItem(entry);
        available_col.SetListIndex(0);
        com_right_one.SetEnabled(true);
        com_right_all.SetEnabled(true);
        list.RemoveItem(at);
        SelectAt(list, at);
      }
    }
  }
  if (list.ListCount() == 0)
    for (auto* b : {&com_left_one, &com_left_all, &com_up, &com_down}) b->SetEnabled(false);
}

void ColumnLists::MoveAllOut() {
  const int list_index = CurrentIndex();
  forms::ListBox& list = Included(list_index);
  if (list.ListCount() == 0) return;
  std::vector<std::string> aside;
  for (int i = 0; i < list.ListCount(); ++i) {
    const std::string entry = list.List(i);
    if (Find(available_col, entry) >= 0) continue;
    if (list_index == 0 && !entry.empty() && entry[0] == '*') {
      aside.push_back(entry);
      continue;
    }
    available_col.AddItem(entry);
    available_col.SetListIndex(0);
    com_right_one.SetEnabled(true);
    com_right_all.SetEnabled(true);
  }
  list.Clear();
  for (const std::string& entry : aside) list.AddItem(entry);
  for (auto* b : {&com_left_one, &com_left_all, &com_up, &com_down}) b->SetEnabled(false);
}

void ColumnLists::MoveUp() {
  forms::ListBox& list = Current();
  const int at = list.ListIndex();
  if (list.ListCount() == 0 || at <= 0) return;
  const std::string entry = list.List(at);
  list.RemoveItem(at);
  list.AddItem(entry, at - 1);
  list.SetListIndex(at - 1);
}

void ColumnLists::MoveDown() {
  forms::ListBox& list = Current();
  const int at = list.ListIndex();
  if (list.ListCount() == 0 || at < 0 || at >= list.ListCount() - 1) return;
  const std::string entry = list.List(at);
  list.RemoveItem(at);
  list.AddItem(entry, at + 1);
  list.SetListIndex(at + 1);
}

void ColumnLists::ShowCurrent() {
  const int current = CurrentIndex();
  for (int k = 0; k <= 8; ++k) Included(k).SetVisible(k == current);
  forms::ListBox& list = Current();
  const bool any = list.ListCount() > 0;
  for (auto* b : {&com_left_one, &com_left_all, &com_up, &com_down}) b->SetEnabled(any);
  if (any && list.ListIndex() >= 0 && EntrySelected) EntrySelected(current);
}

void ColumnLists::TabClicked() {
  const int k = CurrentIndex();
  txt_caption.SetVisible(k > 0);
  for (int i = 1; i <= 8; ++i) TabCaption(i).SetVisible(i == k);
  ShowCurrent();
  if (Current().ListCount() == 0 && EmptyListShown) EmptyListShown();
  if (k > 0 && form_->Visible() && TabCaption(k).Reachable()) TabCaption(k).SetFocus();
}

void ColumnLists::ShowMainList() {
  txt_caption.SetVisible(false);
  main_caption.SetVisible(false);
  for (int k = 1; k <= 8; ++k) {
    TabCaption(k).SetVisible(false);
    Included(k).SetVisible(false);
  }
  included_col.SetVisible(true);
  included_col.ZOrder();
}

void ColumnLists::EnableMoves() {
  const bool avail = available_col.ListCount() > 0;
  com_right_one.SetEnabled(avail);
  com_right_all.SetEnabled(avail);
  const bool any = Current().ListCount() > 0;
  for (auto* b : {&com_left_one, &com_left_all, &com_up, &com_down}) b->SetEnabled(any);
}

void ColumnLists::SetTabs(bool with_tabs, const std::string& single_caption) {
  tab_define_form.Tab(tab_define_form.IndexOf("main_tab")).caption = with_tabs ? "Main" : single_caption;
  if (with_tabs) {
    if (tab_define_form.Count() < 2)
      for (int k = 1; k <= 8; ++k)
        tab_define_form.Add("tab" + std::to_string(k) + "_tab", "Tab" + std::to_string(k), k + 1);
  } else {
    for (int k = 1; k <= 8; ++k) {
      const std::string key = "tab" + std::to_string(k) + "_tab";
      for (int i = 1; i <= tab_define_form.Count(); ++i)
        if (tab_define_form.Tab(i).key == key) {
          tab_define_form.Remove(i);
          break;
        }
    }
  }
  for (int k = 1; k <= 8; ++k) Included(k).SetVisible(false);
  included_col.SetVisible(true);
  if (tab_define_form.SelectedIndex() != 1) tab_define_form.Select(1);
}

}  // namespace wizards
