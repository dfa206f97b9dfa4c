// The combo box window "Maintain Combo Box" (lotma_mB) and the item window
// "Maintain Item" (locma_mB) of the design dictionary, on the shared
// maintenance frame: the named lists of values (qvd_libdef_lov_table) and
// their codes (qvd_libdef_lov_value), each with its support module
// (lotma_ms_..., locma_ms_...) and data module (lotma_mc_..., locma_mc_...).
#pragma once

#include <string>

#include "design/builder/appservices/maintenance_form.h"
#include "design/builder/appservices/maintenance_template.h"
#include "platform/forms/controls.h"

namespace dict_lists {

class ComboBoxForm : public appservices::TemplateForm {
 public:
  ComboBoxForm();

  platform::forms::Label t_bas__lov_table_name{this, "t_bas__lov_table_name"},
      t_bas__description{this, "t_bas__description"};
  platform::forms::TextBox bas__lov_table_name{this, "bas__lov_table_name"},
      bas__description{this, "bas__description"};
  // Items... alone (pan_comm_1, with the extension buttons hidden behind
  // it), in front while the row of command buttons is not shown; its twin
  // in the full row (pan_comm_2).
  platform::forms::Panel3D pan_comm_1{this, "pan_comm_1"};
  platform::forms::CommandButton com_func_1_alt{this, "com_func_1_alt"};

  void ScreenToData() override;
  void DataToScreen() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;
  // Items...: the item window on this combo box.
  void OpenFinder(int n) override;

 protected:
  std::string HelpTopic() const override { return "mnt_lov_hlp"; }
  std::string GuideId() const override { return "CBOX_TABLE"; }
  std::string RefreshMode() const override { return "COMBOBOXES"; }
  // The explorer reads its branch of this kind again.
  void RefreshManager() override;
  std::string CaptionSuffix() const override { return ""; }
  // The key check ends with the checks skipped until a field takes the
  // focus.
  bool ChecksEndSkipping() const override { return true; }
  std::string ChangedByOtherMessage() const override { return "This record has been updated by another user"; }
  std::string UnexpectedWriteError() const override { return "Unexpected error"; }
  bool StaysAfterInsert() const override { return true; }
  platform::forms::Control* FirstFocusField() override { return &bas__lov_table_name; }
  platform::forms::Control& KeyField() override { return bas__lov_table_name; }
  platform::forms::Control& FirstAttrField() override { return bas__description; }
  std::string KeyText() override { return bas__lov_table_name.Text(); }
  std::string FuncCaption(int n) const override { return n == 1 ? "Items..." : ""; }
  void PopupItems() override;
  void KeyAreaEntered() override;
  void AttributesEntered() override;
  std::vector<appservices::BufferKey> MaintainedColumns() const override;
  std::vector<appservices::BufferKey> SaveCopyColumns() const override;
  std::vector<appservices::BufferKey> ChangedByOtherColumns() const override;
  void ClearData() override;
  void SetDefaults() override;
  void KeepKey() override;
  void RestoreKey() override;
  bool SaveChecks(const std::string& mode) override;
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
};

class ItemForm : public appservices::TemplateForm {
 public:
  ItemForm();

  platform::forms::Label t_bas__lov_code{this, "t_bas__lov_code"}, t_bas__lov_descr{this, "t_bas__lov_descr"};
  platform::forms::ComboBox bas__lov_code{this, "bas__lov_code"};
  // The key's combo box name and a spare text box, in a hidden panel of the
  // key frame.
  platform::forms::Panel3D pan_key_hidden{this, "pan_key_hidden"};
  platform::forms::TextBox bas__lov_table_name{this, "bas__lov_table_name"}, bas__lov_codex{this, "bas__lov_codex"},
      bas__lov_descr{this, "bas__lov_descr"};
  // The function and extension buttons, below the command row and outside
  // the client area.
  platform::forms::Panel3D pan_comm_1{this, "pan_comm_1"};

  void ScreenToData() override;
  void DataToScreen() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;
  // Fills the code list with the codes of the window's combo box: "Y", or
  // "N" after a database error (shown).
  std::string FillCodeList();

 protected:
  std::string HelpTopic() const override { return "mnt_lovc_hlp"; }
  std::string GuideId() const override { return "CBOX_ITEM"; }
  std::string RefreshMode() const override { return ""; }
  std::string CaptionSuffix() const override { return ""; }
  std::string ChangedByOtherMessage() const override { return "This record has been updated by another user"; }
  std::string UnexpectedWriteError() const override { return "Unexpected error"; }
  platform::forms::Control* FirstFocusField() override { return &bas__lov_code; }
  platform::forms::Control& KeyField() override { return bas__lov_code; }
  platform::forms::Control& FirstAttrField() override { return bas__lov_descr; }
  std::string KeyText() override;
  std::string FuncCaption(int) const override { return ""; }
  std::vector<appservices::BufferKey> MaintainedColumns() const override;
  std::vector<appservices::BufferKey> SaveCopyColumns() const override;
  std::vector<appservices::BufferKey> ChangedByOtherColumns() const override;
  void ClearData() override;
  void SetDefaults() override;
  void KeepKey() override;
  void RestoreKey() override;
  bool SaveChecks(const std::string&) override { return true; }
  std::vector<CaptionText> CaptionTexts() override {
    return {{&bas__lov_code, "Item", bas__lov_code.Text()},
            {&bas__lov_descr, "Description", bas__lov_descr.Text()}};
  }
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
};

appservices::MaintenanceSupport& lotma_ms();
appservices::MaintenanceSupport& locma_ms();

// Opens a new instance of "lotma_mB" for the caller.
void lotma_ms_OpenForm(const appservices::CallingContext& context);
int lotma_ms_AddBufferSlot();
std::string lotma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string lotma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);
// Hands the combo box name of the calling window's DATA to the item window.
void lotma_ms_SendData(const std::string& child, int child_n, const std::string& caller, int caller_n);

void locma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
std::string locma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string locma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);

// The data modules: 0 done (outcome in gVsIoStatus), -1 database failure.
int lotma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int lotma_mc_SaveRecord(const std::string& form_mode, int n);
int lotma_mc_DeleteRecord(int n);
// The where-used check of the explorer's delete; a successful check leaves
// its transaction open for the caller.
int lotma_mc_ChkDel(int n, std::string& table, std::string& table_name, std::string& column_name,
                    std::string& allowed);
int locma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int locma_mc_SaveRecord(const std::string& form_mode, int n);
int locma_mc_DeleteRecord(int n);
// Page `page` (from 0) of a combo box's codes in code order, 50 codes a
// page, each without its trailing blanks: 0 rows read (the codes in
// `codes`), 100 none (committed after an earlier page), else a failure
// (rolled back).
int locma_mc_ReadCodes(const std::string& list, int page, std::vector<std::string>& codes);

}  // namespace dict_lists
