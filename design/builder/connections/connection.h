// The connection form "Maintain Connection" (conma_mB): the connections of
// the current design module to the modules it calls, rows of
// qvd_screen_extsub. The form finds and browses them, shows the called
// module's building block and description, edits the comment, deletes a
// connection on which nothing depends and opens the delivered and returned
// data of a connection. Connections are created elsewhere (the new
// connection wizard of the Project and Design Manager), so the form never
// inserts. The window is the shared maintenance frame; this unit gives its
// fields (conma_mB), its support module (conma_ms_...) and its data module
// (conma_mc_..., conma_mo_ReadGeneral).
#pragma once

#include <string>
#include <vector>

#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/maintenance_template.h"
#include "platform/forms/controls.h"

namespace connections {

class ConnectionForm : public appservices::TemplateForm {
 public:
  ConnectionForm();

  platform::forms::Label t_module_to_call{this, "t_module_to_call"}, t_comment_text{this, "t_comment_text"},
      t_build_block{this, "t_build_block"}, t_description{this, "t_description"};
  platform::forms::TextBox bas__module_to_call{this, "bas__module_to_call"},
      bas__comment_text{this, "bas__comment_text"}, SR01_build_block{this, "SR01_build_block"},
      SR01_description{this, "SR01_description"};
  platform::forms::Panel3D pan_comm_1{this, "pan_comm_1"}, pan_comm_2{this, "pan_comm_2"};
  platform::forms::CommandButton com_delivered_data{this, "com_delivered_data"},
      com_returned_data{this, "com_returned_data"}, com_delivered_data_alt{this, "com_delivered_data_alt"},
      com_returned_data_alt{this, "com_returned_data_alt"};

  void ScreenToData() override;
  void DataToScreen() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;
  void OpenFinder(int n) override;
  // The step into the attribute area with the connection rules: a modal
  // select-table module has no connections, the connection must exist, the
  // called module must be of a building block of this version.
  void EditAttributes() override;
  // Opens the delivered (true) or returned data form of the connection.
  void OpenDataForm(bool delivered);

 protected:
  std::string HelpTopic() const override { return "mnt_conn"; }
  std::string GuideId() const override { return ""; }
  std::string RefreshMode() const override { return "CONNECTIONS"; }
  platform::forms::Control& KeyField() override { return bas__module_to_call; }
  platform::forms::Control& FirstAttrField() override { return bas__comment_text; }
  std::string KeyText() override { return bas__module_to_call.Text(); }
  std::string FuncCaption(int n) const override { return n == 1 ? "Find Module       " : ""; }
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
  bool DeleteAllowed() override;
  void RefreshManager() override;
  void KeyAreaEntered() override { DataButtons(false); }
  void AttributesEntered() override { DataButtons(true); }
  // The fields are named in gVsCurrField without the instance number.
  bool CurrFieldNamesInstance() const override { return false; }

 private:
  void DataButtons(bool on);
  // Refuses the key: a beep unless told otherwise, the message, the focus
  // on the key field.
  bool KeyRefused(const std::string& message, int icon, bool beep = true);
  bool deleting_ = false;
};

// The support module of the form.
appservices::MaintenanceSupport& conma_ms();

void conma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
std::string conma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string conma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);
// A child (the module finder, a data form) loads: the data forms get the
// connection; the instance is disabled.
void conma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);
// A child unloads: the module chosen in the finder is taken; the instance
// is enabled, focused and shown again.
void conma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);

// The data module: 0 done (outcome in gVsIoStatus), -1 database failure.
int conma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int conma_mc_SaveRecord(const std::string& mode, int n);
int conma_mc_DeleteRecord(int n);
// The dependency check before a delete: "SUCCESSFUL_I/O " after the refusal
// was shown (something depends on the connection), "NOT_FOUND      " when
// the connection may go.
int conma_mc_ChkChilds(int n);
int conma_mo_ReadGeneral(int n);

// New connections (the New Connection wizard), by module name.
// 0 when `from` calls `to` already, 100 when not, -1 on a failure.
int conma_mc_FindConnection(const std::string& from, const std::string& to);
// Inserts the connection of `calling` to `called` and commits; 0 or -1.
int conma_mc_InsertConnection(const std::string& calling, const std::string& called);
// Inserts command button `number` ("1" to "8") of `calling`, labelled
// `caption`, that activates `called`, and enables it in the fields of
// `calling` that `scope` names: "ALL" every field of its forms, "KEY" the
// key fields of the main form, "ATTR" the other fields, only on the panels
// whose flag is "Y" (main form, tabs 1 to 8) when any is. Commits; 0, or
// -1 with nothing of it kept.
int conma_mc_InsertButton(const std::string& calling, const std::string& number, const std::string& caption,
                          const std::string& called, const std::string& scope, const std::vector<std::string>& flags);

}  // namespace connections
