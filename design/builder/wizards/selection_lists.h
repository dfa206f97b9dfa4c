// What the two selection criteria choosers share: the New Design Module
// wizard's selection page and the Selection Criteria window of a client
// module. Both move entries ("table.column", lower case) between a list of
// available columns and the ordered list of included ones, ask the base
// server module for its criterion on a column, show its operator word and
// store each included entry as a criterion through the selection criteria
// data module.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"

namespace wizards {

// The facts of one listed column: table and column (lower case),
// description, domain, data-type text, control type, key position ("0" or
// blank for a non-key column).
using ColumnInfoRow = std::array<std::string, 7>;

class SelectionLists {
 public:
  SelectionLists(platform::forms::ListBox& available, platform::forms::ListBox& included,
                 platform::forms::CommandButton& right_one, platform::forms::CommandButton& right_all,
                 platform::forms::CommandButton& left_one, platform::forms::CommandButton& left_all,
                 platform::forms::CommandButton& up, platform::forms::CommandButton& down);

  // Runs when the user clicked an entry: its table and column (upper
  // case) and "AVAIL" or "INCL".
  std::function<void(const std::string& table, const std::string& column, const std::string& kind)> EntryClicked;

  // ">": the selected available entry to the end of the included list
  // (once), removed from the available list whose selection stays at its
  // place; ">>" all of them. "<" and "<<" the other way. Neither checks
  // the limit of nine.
  void MoveOneIn();
  void MoveAllIn();
  void MoveOneOut();
  void MoveAllOut();
  // The selected included entry one place up or down, still selected.
  void MoveUp();
  void MoveDown();
  // ">" and ">>" enabled with available entries, the others with
  // included entries.
  void EnableMoves();

  // True when the count is one to nine; else the refusal is shown.
  static bool CountAccepted(const platform::forms::ListBox& included);

 private:
  void Move(bool in, bool all);
  void Shift(int by);
  platform::forms::ListBox &available_, &included_;
  platform::forms::CommandButton &right_one_, &right_all_, &left_one_, &left_all_, &up_, &down_;
};

// The Column Information frame of a selection chooser: hidden at first;
// the button shows it (for the entry clicked last) and hides it again.
class SelectionColumnInfo {
 public:
  SelectionColumnInfo(platform::forms::Frame& frame, platform::forms::Label& descr, platform::forms::Label& third,
                      platform::forms::Label& dtype, platform::forms::Label& cntrl,
                      platform::forms::CommandButton& toggle, const std::vector<ColumnInfoRow>& rows);
  // The third label of a column found among the rows.
  std::function<std::string(const std::string& table, const std::string& column, const ColumnInfoRow& row)> Third;
  // Fills the frame for table and column and the list word ("AVAIL" or
  // "INCL"); nothing while the frame is hidden.
  void Show(const std::string& table, const std::string& column, const std::string& kind);
  // Keeps the entry clicked last (table and column only when not blank).
  void Remember(const std::string& table, const std::string& column, const std::string& kind);
  void Forget() { table_.clear(), column_.clear(), kind_.clear(); }
  // Fills the frame for the entry kept last.
  void ShowRemembered() { Show(table_, column_, kind_); }

 private:
  platform::forms::Frame& frame_;
  platform::forms::Label &descr_, &third_, &dtype_, &cntrl_;
  platform::forms::CommandButton& toggle_;
  const std::vector<ColumnInfoRow>& rows_;
  std::string table_, column_, kind_;
};

// The base server module's criterion on a table and column (all empty when
// it has none). False after a database failure, which is rolled back and
// shown ("Error while retrieving selection type for a Server selection
// criteria"); the texts are then empty.
struct ServerCriterion {
  std::string select_type, range_selection, heading_text;
};
bool GetServerSelection(const std::string& server, const std::string& table, const std::string& column,
                        ServerCriterion& out);

// The Column Information word of a selection type: "'='" for "==",
// "'LIKE'" for "=", "'>='" for "!<" and so on; ", Range" follows for a
// range criterion. Nothing for an unknown type.
std::string SelectTypeWord(const std::string& select_type, const std::string& range_selection);

// A criterion as the module held it before the chooser opened.
struct StoredCriterion {
  std::string table, column, heading_text, select_value, select_type, range_selection;
};

// Stores the included entry at `position` (from 0, "select_nr" position + 1
// as two digits) for `module` through the criteria data module's slot:
// the column's dictionary facts, the values the module had for it (`old`,
// or "=" for a text column and "!<" else, the column's screen label, " ",
// "0"), then the base server's type and range (and for a new criterion its
// heading). "Y" when stored and committed, else "N".
std::string SaveSelectionCriterion(int slot, int position, const std::string& entry, const std::string& module,
                                   const std::string& server, const StoredCriterion* old);

}  // namespace wizards
