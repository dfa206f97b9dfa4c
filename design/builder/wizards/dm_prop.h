// The properties window of a design module ("dm_prop"): description,
// window title and id, design date, signature, the update operations, the
// read buffer size of a select-table module and seven lines of
// documentation, from and back to the module's qvd_screen_general row; the
// base table, design version, modal flag and server objects read only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace wizards {

class DmProp : public platform::forms::Form {
 public:
  DmProp();

  // Set before the window is shown: the module and "MTAB" or "STAB".
  std::string ModuleName, BBlock;

  platform::forms::TabStrip tab_dmprop{this, "tab_dmprop"};
  platform::forms::Frame frame_dmprop{this, "frame_dmprop"}, frame_doc{this, "frame_doc"},
      frame_buffsize{this, "frame_buffsize"}, frame_table_oper{this, "frame_table_oper"};
  platform::forms::TextBox module_descr{this, "module_descr"}, module_wind_title{this, "module_wind_title"},
      module_wind_id{this, "module_wind_id"}, module_date{this, "module_date"}, module_sign{this, "module_sign"},
      module_bsize{this, "module_bsize"};
  platform::forms::Label t_module_descr{this, "t_module_descr"}, t_module_wind_title{this, "t_module_wind_title"},
      t_module_wind_id{this, "t_module_wind_id"}, t_module_date{this, "t_module_date"},
      t_module_sign{this, "t_module_sign"}, t_module_bsize{this, "t_module_bsize"},
      t_version{this, "t_version"}, t_version_info{this, "t_version_info"}, t_table{this, "t_table"},
      t_table_info{this, "t_table_info"}, t_table_descr{this, "t_table_descr"}, t_com_object{this, "t_com_object"},
      t_mtab_server{this, "t_mtab_server"}, t_com_object_srv{this, "t_com_object_srv"},
      t_mtab_server_srv{this, "t_mtab_server_srv"}, tlbl_base_com{this, "tlbl_base_com"},
      t_base_com{this, "t_base_com"};
  platform::forms::CheckBox chk_modal{this, "chk_modal"}, chk_insert{this, "chk_insert"},
      chk_update{this, "chk_update"}, chk_delete{this, "chk_delete"};
  // Documentation lines 1 to 7 ("doc_text1" .. "doc_text7").
  platform::forms::TextBox& DocText(int k) { return *docs_.at(static_cast<std::size_t>(k - 1)); }
  platform::forms::CommandButton com_save{this, "com_save"}, com_cancel{this, "com_cancel"},
      com_hint{this, "com_hint"};
  platform::forms::Panel3D com_guide{this, "com_guide"};

  void LoadModuleProperties();
  // Checks and writes the fields; the window closes when they are stored.
  void SaveProperties();

 private:
  bool Mtab() const { return BBlock == "MTAB"; }
  void Arrange();
  void Guide();
  void Hint();

  std::array<std::unique_ptr<platform::forms::TextBox>, 7> docs_;
};

// Shows the properties of `module` ("MTAB" or "STAB" `block`) modally.
void ShowDmProp(const std::string& module, const std::string& block);

}  // namespace wizards
