// The message form "Maintain Message" (msgms_mB): the messages 01 to 98 of
// the current design module, rows of qvd_screen_messages, shown merged with
// the standard messages of the module's building block (qvd_lang_message in
// the design database's base language). The window is the shared
// maintenance frame; this unit gives its fields and checks (msgms_mB), its
// support module (msgms_ms_...) and its data module (msgms_mc_...).
#pragma once

#include <string>

#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/maintenance_template.h"
#include "platform/forms/controls.h"

namespace module_parts {

class MessageForm : public appservices::TemplateForm {
 public:
  MessageForm();

  platform::forms::Label t_mess_nr{this, "t_mess_nr"}, t_mess_type{this, "t_mess_type"},
      t_message_text{this, "t_message_text"};
  platform::forms::TextBox bas__mess_nr{this, "bas__mess_nr"}, bas__mess_type{this, "bas__mess_type"},
      bas__message_text{this, "bas__message_text"};

  void ScreenToData() override;
  void DataToScreen() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;

 protected:
  std::string HelpTopic() const override { return "mnt_msg_hlp"; }
  std::string GuideId() const override { return "MESSAGE"; }
  std::string RefreshMode() const override { return "MESSAGES"; }
  platform::forms::Control& KeyField() override { return bas__mess_nr; }
  platform::forms::Control& FirstAttrField() override { return bas__mess_type; }
  // The first activation makes the number the field that gets the focus
  // back, before it enters its first area.
  platform::forms::Control* FirstFocusField() override { return &bas__mess_nr; }
  std::string KeyText() override { return bas__mess_nr.Text(); }
  std::string FuncCaption(int) const override { return ""; }
  bool CurrFieldNamesInstance() const override { return true; }
  std::vector<appservices::BufferKey> MaintainedColumns() const override;
  std::vector<appservices::BufferKey> UndoKeeps() const override;
  std::vector<appservices::BufferKey> SaveCopyColumns() const override;
  std::vector<appservices::BufferKey> ChangedByOtherColumns() const override;
  void ClearData() override;
  void SetDefaults() override;
  void KeepKey() override;
  void RestoreKey() override;
  void MarkNewRecord() override;
  bool SaveChecks(const std::string& mode) override;
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
  void RefreshManager() override;
  std::string CaptionSuffix() const override { return ""; }
  std::string ChangedByOtherMessage() const override { return "This record has been updated by another user"; }
  std::string UnexpectedWriteError() const override { return "Unexpected error"; }
  bool ActivateSetsToolbar() const override { return false; }
  bool LaterActivationSkipsCheck() const override { return true; }
  // Every leave of the three fields ends with the checks skipped.
  bool ChecksEndSkipping() const override { return true; }
};

// The support module of the form.
appservices::MaintenanceSupport& msgms_ms();

void msgms_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
std::string msgms_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string msgms_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);

// The data module: 0 done (outcome in gVsIoStatus), -1 database failure.
int msgms_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int msgms_mc_SaveRecord(const std::string& mode, int n);
int msgms_mc_DeleteRecord(int n);

}  // namespace module_parts
