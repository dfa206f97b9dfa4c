// The Selection Criteria window ("select_crit") of a client design module:
// the selection columns that the module's base server module defines on
// the module's base table are on offer; the included list, in order, is
// the module's criteria (at most nine). Save rewrites them as a whole.
#pragma once

#include <string>
#include <vector>

#include "design/builder/wizards/module_wizards.h"
#include "design/builder/wizards/selection_lists.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace wizards {

class SelectCrit : public platform::forms::Form {
 public:
  SelectCrit();

  // Set before the window is shown.
  std::string ModuleName, BaseTable;

  platform::forms::ListBox available_selcrit{this, "available_selcrit"}, included_selcrit{this, "included_selcrit"};
  platform::forms::Label t_available{this, "t_available"}, t_included{this, "t_included"},
      t_base_server_lbl{this, "t_base_server_lbl"}, t_base_server{this, "t_base_server"};
  platform::forms::CommandButton com_right_one_sel{this, "com_right_one_sel"},
      com_right_all_sel{this, "com_right_all_sel"}, com_left_one_sel{this, "com_left_one_sel"},
      com_left_all_sel{this, "com_left_all_sel"}, com_up_sel{this, "com_up_sel"}, com_down_sel{this, "com_down_sel"};
  platform::forms::Frame colinfo_frame_sel{this, "colinfo_frame_sel"};
  platform::forms::Label t_descr_sel{this, "t_descr_sel"}, t_domain_sel{this, "t_domain_sel"},
      t_dtype_sel{this, "t_dtype_sel"}, t_cntrl_sel{this, "t_cntrl_sel"};
  platform::forms::Label col_descr_sel{this, "col_descr_sel"}, col_domain_sel{this, "col_domain_sel"},
      col_dtype_sel{this, "col_dtype_sel"}, col_cntrl_sel{this, "col_cntrl_sel"};
  platform::forms::TextBox text_sel_crit{this, "text_sel_crit"};
  platform::forms::CommandButton com_colinfo{this, "com_colinfo"}, com_save{this, "com_save"},
      com_cancel{this, "com_cancel"}, com_hint{this, "com_hint"};
  platform::forms::Panel3D com_guide_selcrit{this, "com_guide_selcrit"};

  // The base server module ("print_form") and the updating server module
  // ("select_column") of the module; empty when none or unreadable.
  const std::string& BaseServer() const { return base_server_; }
  const std::string& UpdatingServer() const { return updating_server_; }
  const std::vector<StoredCriterion>& IncludedCriteria() const { return included_; }
  const std::vector<ColumnInfoRow>& ColumnInfoTable() const { return column_info_; }

  // Reads the module's two servers and commits; both empty after a failure
  // (rolled back, no message).
  void ReadModuleServers();
  void LoadIncludedCriteria();
  void LoadColumnInfo(const std::string& table);
  void LoadAvailableCriteria(const std::string& table);
  // The row (from 1) of the stored criterion on table and column, or 0.
  int FindIncludedCriterion(const std::string& table, const std::string& column) const;
  // "Y" when the old criteria and their added parameter rows are deleted
  // (not committed), else "N" after its message.
  std::string DeleteCriteria();
  // Inserts the entry at `position` (from 0) of the included list as a
  // criterion through the selection criteria buffer `slot`, keeping the
  // heading and default value of a criterion read at load: "Y" or "N".
  std::string InsertCriterion(int slot, int position, const std::string& entry);
  void Save();

 private:
  void Guide();

  SelectionLists lists_{available_selcrit, included_selcrit, com_right_one_sel, com_right_all_sel,
                        com_left_one_sel,  com_left_all_sel, com_up_sel,        com_down_sel};
  std::string base_server_, updating_server_;
  std::vector<StoredCriterion> included_;
  std::vector<ColumnInfoRow> column_info_;
  SelectionColumnInfo info_{colinfo_frame_sel, col_descr_sel, col_domain_sel, col_dtype_sel,
                            col_cntrl_sel,     com_colinfo,   column_info_};
};

// Shows the Selection Criteria window of `module` on `base_table` modally.
void ShowSelectCrit(const std::string& module, const std::string& base_table);

}  // namespace wizards
