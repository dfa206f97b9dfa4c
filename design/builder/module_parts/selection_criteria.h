// The selection criteria form "Maintain Selection Criteria" (selma_mB): the
// up to nine selection criteria of a select-table design module, rows of
// qvd_common_select, with the selection parameters of the module
// (qvd_screen_subparam) kept in step by the data module. The window is the
// shared maintenance frame; this unit gives its fields and checks
// (selma_mB), its support module (selma_ms_...) and its data module
// (selma_mc_...).
#pragma once

#include <string>

#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/maintenance_template.h"
#include "platform/forms/controls.h"

namespace module_parts {

class SelectionCriteriaForm : public appservices::TemplateForm {
 public:
  SelectionCriteriaForm();

  platform::forms::Label t_select_nr{this, "t_select_nr"}, t_column_name{this, "t_column_name"},
      t_heading_text{this, "t_heading_text"}, t_data_type{this, "t_data_type"}, t_char_input{this, "t_char_input"};
  platform::forms::ComboBox bas__select_nr{this, "bas__select_nr"};
  platform::forms::TextBox bas__column_name{this, "bas__column_name"}, bas__heading_text{this, "bas__heading_text"},
      bas__table_name{this, "bas__table_name"}, SR01_data_type{this, "SR01_data_type"},
      SR01_char_input{this, "SR01_char_input"}, SR01_comment_text{this, "SR01_comment_text"};
  platform::forms::CheckBox bas__range_selection{this, "bas__range_selection"};
  platform::forms::Frame Frame3D1{this, "Frame3D1"};
  platform::forms::OptionButton rb_sel0{this, "rb_sel(0)"}, rb_sel1{this, "rb_sel(1)"}, rb_sel2{this, "rb_sel(2)"},
      rb_sel3{this, "rb_sel(3)"}, rb_sel4{this, "rb_sel(4)"}, rb_sel5{this, "rb_sel(5)"}, rb_sel6{this, "rb_sel(6)"};
  platform::forms::OptionButton& rb_sel(int i);

  // Its fields name themselves in gVsCurrField by their key alone.
  bool CurrFieldNamesInstance() const override { return false; }
  void ScreenToData() override;
  void DataToScreen() override;
  void TranslateAfterRead() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;
  void OpenFinder(int n) override;

 protected:
  std::string HelpTopic() const override { return "mnt_crit"; }
  std::string GuideId() const override;
  std::string RefreshMode() const override { return "SELECTIONS"; }
  platform::forms::Control& KeyField() override { return bas__select_nr; }
  platform::forms::Control& FirstAttrField() override { return bas__column_name; }
  std::string KeyText() override { return bas__select_nr.Text(); }
  std::string FuncCaption(int n) const override { return n == 1 ? "Find Columns      " : ""; }
  std::vector<appservices::BufferKey> MaintainedColumns() const override;
  std::vector<appservices::BufferKey> SaveCopyColumns() const override;
  std::vector<appservices::BufferKey> ChangedByOtherColumns() const override;
  void ClearData() override;
  void SetDefaults() override;
  void KeepKey() override;
  void RestoreKey() override;
  void MarkNewRecord() override;
  bool SaveChecks(const std::string& mode) override;
  std::vector<CaptionText> CaptionTexts() override {
    return {{&bas__heading_text, "Field Label", bas__heading_text.Text()}};
  }
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
  void RefreshManager() override;

 private:
  std::string CheckKey();
  std::string CheckColumn();
  std::string CheckRange();
  void SelectionTypeClicked();
};

// The support module of the form.
appservices::MaintenanceSupport& selma_ms();

// Opens a window for the caller; the module's base table is read first, and
// no window opens when that read fails (gVsIoStatus "ODBC_UNEXPERROR").
void selma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
std::string selma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string selma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);
void selma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);
void selma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);
// A DATA buffer without a window, for the design-module wizards.
int selma_ms_AddBufferSlot();

// The data module: 0 done (outcome in gVsIoStatus), -1 database failure.
int selma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int selma_mc_SaveRecord(const std::string& mode, int n);
int selma_mc_DeleteRecord(int n);
int selma_mc_InsertSubparam(int n);
int selma_mc_UpdateSubparam(int n);
int selma_mc_DeleteSubparam(int n);
// Reads the base table of the current design module (0 done, -1 failure).
int selma_mc_ReadBaseTable(std::string& table);

}  // namespace module_parts
