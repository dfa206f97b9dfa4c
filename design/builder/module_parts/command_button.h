// The command button form "Maintain Command Button" (cmdma_mB): the up to
// eight command buttons of the current design module, rows of
// qvd_screen_functions, each activating a connected design module. The
// window is the shared maintenance frame; this unit gives its fields and
// checks (cmdma_mB), its support module (cmdma_ms_...) and its data module
// (cmdma_mc_...).
#pragma once

#include <string>

#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/maintenance_template.h"
#include "platform/forms/controls.h"

namespace module_parts {

class CommandButtonForm : public appservices::TemplateForm {
 public:
  CommandButtonForm();

  platform::forms::Label t_prog_func_nr{this, "t_prog_func_nr"}, t_function_text{this, "t_function_text"},
      t_module_or_panel{this, "t_module_or_panel"}, t_description{this, "t_description"};
  platform::forms::ComboBox bas__prog_func_nr{this, "bas__prog_func_nr"};
  platform::forms::TextBox bas__function_text{this, "bas__function_text"},
      bas__module_or_panel{this, "bas__module_or_panel"}, bas__description{this, "bas__description"},
      SR02_comment_text{this, "SR02_comment_text"};
  platform::forms::CheckBox bas__validation_code{this, "bas__validation_code"};
  platform::forms::Frame optionactivate_code{this, "optionactivate_code"};
  platform::forms::OptionButton OptionAlways{this, "OptionAlways"}, OptionInsert{this, "OptionInsert"},
      OptionUpdate{this, "OptionUpdate"};

  // Its fields name themselves in gVsCurrField by their key alone.
  bool CurrFieldNamesInstance() const override { return false; }
  void ScreenToData() override;
  void DataToScreen() override;
  void TranslateAfterRead() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;
  void OpenFinder(int n) override;
  void CheckBoxToCode();
  void OptionsToCode();

 protected:
  std::string HelpTopic() const override { return "mnt_cmd_btn"; }
  std::string GuideId() const override { return "COM_BUTTON"; }
  std::string RefreshMode() const override { return "BUTTONS"; }
  platform::forms::Control& KeyField() override { return bas__prog_func_nr; }
  platform::forms::Control& FirstAttrField() override { return bas__function_text; }
  std::string KeyText() override { return bas__prog_func_nr.Text(); }
  std::string FuncCaption(int n) const override { return n == 1 ? "Find Conn. Module..." : ""; }
  std::vector<appservices::BufferKey> MaintainedColumns() const override;
  std::vector<appservices::BufferKey> SaveCopyColumns() const override;
  std::vector<appservices::BufferKey> ChangedByOtherColumns() const override;
  void ClearData() override;
  void SetDefaults() override;
  void KeepKey() override;
  void RestoreKey() override;
  bool AcceptExisting() override;
  void MarkNewRecord() override;
  bool SaveChecks(const std::string& mode) override;
  std::vector<CaptionText> CaptionTexts() override {
    return {{&bas__function_text, "Button Label", bas__function_text.Text()}};
  }
  void CodesBeforeWrite() override;
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
  void RefreshManager() override;

 private:
  std::string CheckKey();
  std::string CheckLabel();
  std::string CheckModule();
};

// The support module of the form.
appservices::MaintenanceSupport& cmdma_ms();

void cmdma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
std::string cmdma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string cmdma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);
void cmdma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);
void cmdma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);

// The data module: 0 done (outcome in gVsIoStatus), -1 database failure.
int cmdma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int cmdma_mc_SaveRecord(const std::string& form_mode, int n);
int cmdma_mc_DeleteRecord(int n);
int cmdma_mc_SetFldpanFuncFlag(const std::string& mode, int n);

}  // namespace module_parts
