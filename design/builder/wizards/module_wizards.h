// The design-module wizards that the main window shows.
//
// "newmod_wizard" creates a new design module of the open project: a
// record-maintenance module (M_TAB) or a record-selection module (S_TAB,
// optionally modal) on one base table. Its pages (basic properties, form
// columns, selection criteria for S_TAB, final page) are frames of the one
// window; nothing reaches the design database before Finish, which inserts
// the module row through the master-table or select-table module data,
// then its form fields, tab captions and selection criteria, and enters
// the module in the open project's files.
//
// "addmod_wizard" adds a module of the design database that suits the open
// project and is not part of it, with the modules it is connected to.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "design/builder/wizards/column_lists.h"
#include "design/builder/wizards/selection_lists.h"
#include "platform/base/text.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace wizards {

class NewModWizard : public platform::forms::Form {
 public:
  NewModWizard();

  // Pages.
  platform::forms::Frame frame_prop{this, "frame_prop"}, frame_define_form{this, "frame_define_form"},
      frame_sel_crit{this, "frame_sel_crit"}, frame_finish{this, "frame_finish"},
      frame_stab_options{this, "frame_stab_options"}, frame_gen_options{this, "frame_gen_options"},
      colinfo_frame{this, "colinfo_frame"};

  // Basic properties.
  platform::forms::OptionButton opt_mtab{this, "opt_mtab"}, opt_stab{this, "opt_stab"},
      opt_stab_modal{this, "opt_stab_modal"};
  platform::forms::ComboBox base_table{this, "base_table"}, base_server{this, "base_server"},
      mtab_server{this, "mtab_server"};
  platform::forms::Label t_base_table{this, "t_base_table"}, t_base_server{this, "t_base_server"},
      t_mtab_server{this, "t_mtab_server"};
  platform::forms::CheckBox chk_upd_stab{this, "chk_upd_stab"};
  platform::forms::CommandButton com_showbaseCOM{this, "com_showbaseCOM"}, com_showbaseUpd{this, "com_showbaseUpd"};
  platform::forms::TextBox text_prop{this, "text_prop"};
  platform::forms::CommandButton com_back_prop{this, "com_back_prop"}, com_next_prop{this, "com_next_prop"},
      com_cancel_prop{this, "com_cancel_prop"}, com_hint_prop{this, "com_hint_prop"};
  platform::forms::Panel3D com_guide_prop{this, "com_guide_prop"};

  // Form columns.
  ColumnLists lists{this};
  platform::forms::TextBox text_define_form{this, "text_define_form"};
  platform::forms::Label t_descr{this, "t_descr"}, t_domain{this, "t_domain"}, t_dtype{this, "t_dtype"},
      t_cntrl_type{this, "t_cntrl_type"},
      col_descr{this, "col_descr"}, col_domain{this, "col_domain"}, col_dtype{this, "col_dtype"},
      col_cntrl{this, "col_cntrl"};
  platform::forms::Panel3D s_cntrl_type{this, "s_cntrl_type"};
  platform::forms::CommandButton com_colinfo{this, "com_colinfo"}, com_back_define_form{this, "com_back_define_form"},
      com_next_define_form{this, "com_next_define_form"}, com_cancel_define_form{this, "com_cancel_define_form"},
      com_hint_define_form{this, "com_hint_define_form"};
  platform::forms::Panel3D com_guide_define_form{this, "com_guide_define_form"};
  // The caption boxes of tabs 1 to 8.
  platform::forms::TextBox& TabCaption(int k) { return lists.TabCaption(k); }

  // Module connection: shown after the form columns while "Define Module
  // Connection" is checked; nothing of it is stored.
  platform::forms::CheckBox chk_conn{this, "chk_conn"};
  platform::forms::Frame frame_conn{this, "frame_conn"}, frame_button_fields{this, "frame_button_fields"};
  platform::forms::Label t_conn_module{this, "t_conn_module"}, t_com_button{this, "t_com_button"};
  platform::forms::ComboBox conn_module{this, "conn_module"}, com_button{this, "com_button"};
  platform::forms::OptionButton opt_allfld{this, "opt_allfld"}, opt_keyfld{this, "opt_keyfld"},
      opt_attrfld{this, "opt_attrfld"};
  platform::forms::CommandButton com_back_conn{this, "com_back_conn"}, com_next_conn{this, "com_next_conn"},
      com_cancel_conn{this, "com_cancel_conn"};

  // Selection criteria.
  platform::forms::TextBox text_sel_crit{this, "text_sel_crit"};
  platform::forms::Label t_available{this, "t_available"}, t_included{this, "t_included"};
  platform::forms::ListBox available_selcrit{this, "available_selcrit"}, included_selcrit{this, "included_selcrit"};
  platform::forms::CommandButton com_right_one_sel{this, "com_right_one_sel"},
      com_right_all_sel{this, "com_right_all_sel"}, com_left_one_sel{this, "com_left_one_sel"},
      com_left_all_sel{this, "com_left_all_sel"}, com_up_sel{this, "com_up_sel"}, com_down_sel{this, "com_down_sel"},
      com_back_selcrit{this, "com_back_selcrit"}, com_next_selcrit{this, "com_next_selcrit"},
      com_cancel_selcrit{this, "com_cancel_selcrit"}, com_hint_selcrit{this, "com_hint_selcrit"};
  platform::forms::Panel3D com_guide_selcrit{this, "com_guide_selcrit"};
  platform::forms::Frame colinfo_frame_sel{this, "colinfo_frame_sel"};
  platform::forms::Label t_descr_sel{this, "t_descr_sel"}, t_domain_sel{this, "t_domain_sel"},
      t_dtype_sel{this, "t_dtype_sel"}, t_cntrl_sel{this, "t_cntrl_sel"}, col_descr_sel{this, "col_descr_sel"},
      col_domain_sel{this, "col_domain_sel"}, col_dtype_sel{this, "col_dtype_sel"},
      col_cntrl_sel{this, "col_cntrl_sel"};
  platform::forms::Panel3D s_cntrl_sel{this, "s_cntrl_sel"};
  platform::forms::CommandButton com_colinfo_sel{this, "com_colinfo_sel"};

  // Final page.
  platform::forms::TextBox module_name{this, "module_name"}, window_title{this, "window_title"},
      mod_descr{this, "mod_descr"}, text_finish{this, "text_finish"};
  platform::forms::Label t_module_name{this, "t_module_name"}, t_window_title{this, "t_window_title"},
      t_description{this, "t_description"};
  platform::forms::CheckBox chk_menu_item{this, "chk_menu_item"};
  platform::forms::OptionButton opt_gen_not{this, "opt_gen_not"}, opt_gen_novb{this, "opt_gen_novb"};
  platform::forms::CommandButton com_finish{this, "com_finish"}, com_next_finish{this, "com_next_finish"},
      com_back_finish{this, "com_back_finish"}, com_cancel_finish{this, "com_cancel_finish"},
      com_hint_finish{this, "com_hint_finish"};
  platform::forms::Panel3D com_guide_finish{this, "com_guide_finish"};

  // Rebuilds the later pages for the chosen building block, base table and
  // servers: "ALL", "BaseServer" or "STAB_UpdServer".
  void RefreshPages(const std::string& mode);
  void ListBaseTables();
  void ListBaseServers(const std::string& table);
  void ListUpdatingServers(const std::string& table);
  // The dictionary columns of `table` ("Y" the base table).
  void LoadDictionaryColumns(const std::string& table, const std::string& base);
  // The columns that the base server module holds of `table`.
  void LoadServerColumns(const std::string& table, const std::string& base);
  void AddRelatedTableColumns();
  void FillSelectionLists(const std::string& table);
  void ShowColumnInfo(const std::string& table, const std::string& column, const std::string& kind);

  // Finish and what it runs.
  void Finish();
  // "Y" when a module of the typed name exists (also after a failure).
  std::string CheckShortNameUsed();
  std::string InsertModuleRecord();
  int FillMtabRecord();
  int FillStabRecord();
  std::string SaveFormColumn(int instance, const std::string& entry, const std::string& panel);
  std::string SaveTabCaption(const std::string& caption, const std::string& panel);
  std::string InsertSelectionCriterion(int slot, int position, const std::string& entry);
  void UpdateProjectFile(const std::string& module);

  bool IsMtab() const { return opt_mtab.Value(); }
  // The chosen base table in small letters, as the wizard's steps use it
  // (the list shows the names as stored).
  std::string BaseTable() const { return platform::ToLowerAscii(platform::Trim(base_table.Text())); }
  // A select-table module that updates records through a chosen server.
  bool UpdatesThroughServer() const;
  const std::vector<ColumnInfoRow>& ColumnInfoTable() const { return column_info_; }

 private:
  // Places the pages and their controls.
  void Arrange();
  void Present();
  void BlockChosen();
  void ShowPage(platform::forms::Frame& page, const std::string& caption);
  void NextFromProperties();
  void NextFromDefineForm();
  void NextFromSelection();
  // The page before the selection criteria (STAB) or the final page (MTAB).
  void BackBeforeLastPages();
  std::string DefineFormCaption() const;
  bool KeyColumnsHeldByServer();
  void ShowObjectProperties(bool updating);
  void Guide(const std::string& page);
  void HintProperties();
  void HintDefineForm();
  // Adds a column entry for a base-table or other column read by a filler.
  void AddColumnEntry(const std::string& table, const std::string& column, const std::string& key_part,
                      bool base);
  // The field type a column gets on the new form.
  bool FieldType(const std::string& table, const std::string& column, const std::string& key_part,
                 std::string& type);
  std::string ServerFieldType(const std::string& server_object, const std::string& table, const std::string& column,
                              bool& ok);

  SelectionLists selection_{available_selcrit, included_selcrit, com_right_one_sel, com_right_all_sel,
                            com_left_one_sel,  com_left_all_sel, com_up_sel,        com_down_sel};
  std::vector<ColumnInfoRow> column_info_, selection_info_;
  SelectionColumnInfo selection_column_{colinfo_frame_sel, col_descr_sel, col_domain_sel, col_dtype_sel,
                                        col_cntrl_sel,     com_colinfo_sel, selection_info_};
  bool first_activation_ = true, adjusting_ = false;
  std::string remembered_table_, remembered_server_;
  std::string current_table_, current_column_, current_kind_;
};

// The menu item of a new module in the open project's main MDI form file
// (once; a failed edit is reported in a message box), and the Click
// procedure text it inserts for the project's Visual Basic version.
void AddModuleMenuItem(const std::string& module);

// Enters a module's lines in the open project's project file and server
// build files unless the project file names it already; a failure is
// shown. The status text names the module when `name_module`.
void AddModuleToProjectFile(const std::string& module, bool name_module);

// The Add Existing Design Module wizard: a module of the design database
// that suits the open project and is not part of it, with the modules it
// calls or updates through (when the user agrees), is added to the
// project's files, the chosen one optionally as a menu item.
class AddModWizard : public platform::forms::Form {
 public:
  AddModWizard();

  platform::forms::Frame frame_addmod{this, "frame_addmod"};
  platform::forms::Label t_des_module{this, "t_des_module"};
  platform::forms::ComboBox des_module{this, "des_module"};
  platform::forms::CheckBox chk_menu_item{this, "chk_menu_item"};
  platform::forms::CommandButton com_ok{this, "com_ok"}, com_hint{this, "com_hint"}, com_cancel{this, "com_cancel"};

  // A further module to add: short name (upper case), "MTAB" or "STAB",
  // code-exists flag, menu flag, base table, modal flag, description.
  using ModuleEntry = std::array<std::string, 7>;
  const std::vector<ModuleEntry>& AdditionalModules() const { return additional_; }
  // The modules added, the chosen one last (upper-case short names).
  const std::vector<std::string>& Added() const { return added_; }

  void FillModuleList();
  // Appends the modules that `shortname` calls or updates through.
  void CollectConnectedModules(const std::string& shortname);
  void Ok();

 private:
  std::vector<ModuleEntry> additional_;
  std::vector<std::string> added_;
  std::string chosen_;
};

}  // namespace wizards
