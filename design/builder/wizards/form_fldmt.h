// The form field attribute window ("form_fldmt") of one field of a design
// module's form (its qvd_screen_fldpan row): for a master-table module its
// field type, visibility, help title and enabled command buttons; for a
// select-table module its grid column title and, with an updating server
// module, whether the column is input or display only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace wizards {

class FormFldmt : public platform::forms::Form {
 public:
  FormFldmt();

  // Set before the window is shown.
  std::string ModuleName, BBlock, TableName, ColumnName;
  // True after the field was stored.
  bool Saved = false;

  // Master-table frame.
  platform::forms::Frame frame_frmfldmt{this, "frame_frmfldmt"}, frame_fieldtype{this, "frame_fieldtype"},
      frame_combut{this, "frame_combut"};
  platform::forms::Label tlbl_table_info{this, "tlbl_table_info"}, t_table_info{this, "t_table_info"},
      tlbl_column_info{this, "tlbl_column_info"}, t_column_info{this, "t_column_info"},
      tlbl_tab_info{this, "tlbl_tab_info"}, t_tab_info{this, "t_tab_info"},
      t_handbook_head{this, "t_handbook_head"}, tlbl_column_type{this, "tlbl_column_type"},
      t_column_type{this, "t_column_type"};
  platform::forms::OptionButton opt_keyfld{this, "opt_keyfld"}, opt_inputfld{this, "opt_inputfld"},
      opt_dispfld{this, "opt_dispfld"};
  platform::forms::CheckBox chk_visible{this, "chk_visible"};
  platform::forms::TextBox handbook_head{this, "handbook_head"};
  // Buttons 1 to 8 and their descriptions.
  platform::forms::CheckBox& ButtonBox(int k) { return *buttons_.at(static_cast<std::size_t>(k - 1)); }
  platform::forms::Label& ButtonInfo(int k) { return *infos_.at(static_cast<std::size_t>(k - 1)); }
  platform::forms::CommandButton com_save{this, "com_save"}, com_cancel{this, "com_cancel"},
      com_hint{this, "com_hint"};
  platform::forms::Panel3D com_guide{this, "com_guide"};

  // Select-table frame.
  platform::forms::Frame frame_frmfldst{this, "frame_frmfldst"}, frame_fieldtype_st{this, "frame_fieldtype_st"};
  platform::forms::Label tlbl_table_info_st{this, "tlbl_table_info_st"}, t_table_info_st{this, "t_table_info_st"},
      tlbl_column_info_st{this, "tlbl_column_info_st"}, t_column_info_st{this, "t_column_info_st"},
      t_grid_col_title{this, "t_grid_col_title"}, tlbl_column_type_st{this, "tlbl_column_type_st"},
      t_column_type_st{this, "t_column_type_st"};
  platform::forms::TextBox grid_col_title{this, "grid_col_title"};
  platform::forms::OptionButton opt_inputfld_stab{this, "opt_inputfld_stab"},
      opt_dispfld_stab{this, "opt_dispfld_stab"};
  platform::forms::CommandButton com_save_st{this, "com_save_st"}, com_cancel_st{this, "com_cancel_st"};
  platform::forms::Panel3D com_guide_st{this, "com_guide_st"};

  const std::string& Panel() const { return panel_; }
  const std::string& UpdatingServer() const { return server_; }

  // "Y" when the field was read.
  std::string ReadFormField();
  std::string ReadGridColumn();
  // The field type of the column among the fields of `module` (empty when
  // it has none or the read failed).
  std::string ReadServerFieldType(const std::string& module, const std::string& table, const std::string& column);
  // "Y" and the description of button `number`, "N" when the module has
  // none, "E" when it could not be read.
  std::string ReadButtonInfo(const std::string& number, std::string& description);
  void Save();

 private:
  bool Mtab() const { return BBlock == "MTAB"; }
  bool LocalTable() const;
  void ColumnType();
  void Guide();
  void Hint();
  void KeyRule();
  // The characters that a field's title column (handbook_head) holds.
  static constexpr int kTitleLength = 15;
  // True when the title in `field` fits its column; otherwise the person is
  // told, with the field's `name`, and the focus goes back to it.
  bool TitleFits(platform::forms::TextBox& field, const std::string& name);

  std::array<std::unique_ptr<platform::forms::CheckBox>, 8> buttons_;
  std::array<std::unique_ptr<platform::forms::Label>, 8> infos_;
  std::string panel_, server_;
};

// Shows the window on one field; true when the field was stored.
bool ShowFormFldmt(const std::string& module, const std::string& block, const std::string& table,
                   const std::string& column);

}  // namespace wizards
