// The Define Form window ("def_form") of an existing design module: which
// columns are fields of its main panel (the grid of a select-table module,
// the server object in a server-only project) and of the eight extended
// forms of a master-table module, in which order, and the captions of the
// extended forms. It fills itself from the module's stored form fields and
// the columns on offer (the base table, the module's local work table or in
// a client-only project what the base server module holds, the related
// tables) and Save replaces the module's form fields in one transaction.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "design/builder/wizards/column_lists.h"
#include "design/builder/wizards/selection_lists.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace wizards {

class DefForm : public platform::forms::Form {
 public:
  DefForm();

  // Set before the window is shown: the module, "MTAB" for a master-table
  // module (anything else is a grid), its base table.
  std::string ModuleName, BBlock, BaseTable;

  platform::forms::Frame frame_define_form{this, "frame_define_form"};
  platform::forms::TextBox text_define_form{this, "text_define_form"};
  ColumnLists lists{this};
  platform::forms::TextBox& TabCaption(int k) { return lists.TabCaption(k); }
  platform::forms::Frame colinfo_frame{this, "colinfo_frame"};
  platform::forms::Label t_descr{this, "t_descr"}, t_domain{this, "t_domain"}, t_dtype{this, "t_dtype"},
      t_cntrl_type{this, "t_cntrl_type"}, col_descr{this, "col_descr"}, col_domain{this, "col_domain"},
      col_dtype{this, "col_dtype"}, col_cntrl{this, "col_cntrl"};
  platform::forms::Panel3D s_cntrl_type{this, "s_cntrl_type"};
  platform::forms::Label tlbl_base_server{this, "tlbl_base_server"}, t_base_server{this, "t_base_server"},
      tlbl_mtab_server{this, "tlbl_mtab_server"}, t_mtab_server{this, "t_mtab_server"};
  platform::forms::CommandButton com_colinfo{this, "com_colinfo"}, com_save{this, "com_save"},
      com_cancel{this, "com_cancel"}, com_hint{this, "com_hint"};
  platform::forms::Panel3D com_guide{this, "com_guide"};

  // One stored form field: panel_name, table_name, column_name,
  // handbook_head, pc_visible, field_type, prog_func_1 .. prog_func_8.
  using StoredField = std::array<std::string, 14>;
  const std::vector<StoredField>& SavedFormColumnTable() const { return saved_columns_; }
  const std::vector<ColumnInfoRow>& ColumnInfoTable() const { return column_info_; }
  const std::string& BaseServer() const { return base_server_; }
  const std::string& UpdatingServer() const { return updating_server_; }
  // True once Save has committed the layout.
  bool Saved = false;

  void LoadIncludedColumns();
  // `mode` "Y" the base table, "N" another table.
  void LoadDictionaryColumns(const std::string& table, const std::string& mode);
  void LoadServerColumns(const std::string& table, const std::string& mode);
  // The row (from 1) of the stored field of table and column, or 0.
  int FindSavedColumn(const std::string& table, const std::string& column) const;
  void Save();
  // Writes one list entry on `panel` in the save's transaction: "Y" or "N".
  std::string SaveFormColumn(int slot, const std::string& entry, const std::string& panel);
  std::string DeleteFormFields();
  // Whether a client module whose base server is this module shows the
  // column; `module` the first that does.
  bool ChkRemovedColumnUse(const std::string& table, const std::string& column, std::string& module);

 private:
  bool IsMtab() const { return BBlock == "MTAB"; }
  void Load();
  void ReadModuleServers();
  bool ReadPanelCaption(const std::string& panel, std::string& caption);
  std::string IsKeyColumn(const std::string& table, const std::string& column);
  void AddAvailable(const std::string& table, const std::string& column, const std::string& key_part,
                    const std::string& mode);
  void Hint();
  void Guide();

  std::vector<StoredField> saved_columns_;
  std::vector<ColumnInfoRow> column_info_;
  std::string base_server_, updating_server_;
  SelectionColumnInfo info_{colinfo_frame, col_descr, col_domain, col_dtype, col_cntrl, com_colinfo, column_info_};
};

// Shows the Define Form window of `module` modally; true when it saved.
bool ShowDefForm(const std::string& module, const std::string& block, const std::string& base_table);

}  // namespace wizards
