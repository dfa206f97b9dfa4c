// The column list editor of a design module's form: one sorted list of the
// columns on offer, one list per panel (the main form or grid and up to
// eight tabs of a master-table form), the tab strip that chooses the panel
// being edited and the buttons ">", ">>", "<", "<<", up and down.
//
// An entry is "*_table.column" (a key column of the base table that may not
// leave the main list), "_table.column" (another base-table column) or
// "table.column" (a column of another table), all in lower case.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace wizards {

// The table part and the column part of an entry, upper case: a leading
// "*_", or else a single "*" or "_", is dropped and the rest cut at its
// first "." (no ".": all of it is the table and the column is empty).
void SplitColumnEntry(const std::string& entry, std::string& table, std::string& column);

// The name of a server design module as a server COM object:
// "CUST_MAS" -> "CUSTxMASDBEntity"; and back: the text before "DBEntity"
// with every lower-case "x" turned into "_", upper case.
std::string ServerComObjectName(const std::string& module);
std::string ServerModuleOf(const std::string& object);
inline constexpr const char* kNoServers = "<No Servers Found>";

// The panel names of the main form and of tabs 1 to 8 (index 0 the main).
std::string PanelName(int list);

class ColumnLists {
 public:
  // The lists and buttons live on `form`; the tab lists are named
  // "included_col_tab1" .. "included_col_tab8".
  explicit ColumnLists(platform::forms::Form* form);

  platform::forms::ListBox available_col;
  platform::forms::ListBox included_col;
  platform::forms::TabStrip tab_define_form;
  platform::forms::CommandButton com_right_one, com_right_all, com_left_one, com_left_all, com_up, com_down;
  // The caption label and the caption boxes of tabs 1 to 8 ("tab1_caption"
  // .. "tab8_caption", 30 characters), shown while their tab is selected.
  platform::forms::Panel3D txt_caption, main_caption;
  platform::forms::TextBox& TabCaption(int k) { return *captions_.at(static_cast<std::size_t>(k - 1)); }

  // List 0 the main list, 1 to 8 the tab lists.
  platform::forms::ListBox& Included(int list);
  // The list of the selected tab (the main list when no tab is chosen).
  int CurrentIndex();
  platform::forms::ListBox& Current() { return Included(CurrentIndex()); }

  // Whether the module is a master-table module (what the "*" messages and
  // the STAB duplicate test go by).
  std::function<bool()> IsMtab;
  // Runs when an entry of a list was selected (a click or a move), with
  // the list (-1 the available list).
  std::function<void(int)> EntrySelected;
  // Runs when a tab was chosen whose list is empty: there is no current
  // column any more.
  std::function<void()> EmptyListShown;

  void MoveOneIn();
  void MoveAllIn();
  void MoveOneOut();
  void MoveAllOut();
  void MoveUp();
  void MoveDown();
  // Shows the list of the selected tab, hides the others, sets the buttons.
  void ShowCurrent();
  // A tab chosen: its list and caption box shown, the focus to the box.
  void TabClicked();
  // Hides the caption label and boxes and the tab lists; the main list shown.
  void ShowMainList();
  // Sets the buttons after the lists' contents.
  void EnableMoves();

  // Sets the tab strip: "Main" and "Tab1".."Tab8" for a master-table form,
  // else the single tab `single_caption`.
  void SetTabs(bool with_tabs, const std::string& single_caption);

 private:
  static int Find(const platform::forms::ListBox& list, const std::string& text);
  static void SelectAt(platform::forms::ListBox& list, int index);
  bool DuplicateColumn(platform::forms::ListBox& list, int list_index, const std::string& entry);
  platform::forms::Form* form_;
  std::array<std::unique_ptr<platform::forms::ListBox>, 8> tabs_;
  std::array<std::unique_ptr<platform::forms::TextBox>, 8> captions_;
};

}  // namespace wizards
