// The master-table design-module form "Maintain M TAB" (mtbma_mB): one row
// of qvd_screen_general, a design module of building block M_TAB (M_CHA and
// M_KEY modules open in it too), with its documentation window
// "Documentation" (mtbma_m1). The window is the shared maintenance frame;
// this unit gives its fields and checks, its support module (mtbma_ms_...)
// and the documentation window. The data module is design_module_data.h
// and mtab_data.cpp.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/menu_state.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace mtab {

class MtabForm : public appservices::TemplateForm {
 public:
  MtabForm();

  platform::forms::Label t_module_name{this, "t_module_name"}, t_description{this, "t_description"},
      t_programmer_sign{this, "t_programmer_sign"}, t_programmer_date{this, "t_programmer_date"},
      t_pc_shortname{this, "t_pc_shortname"}, t_table_name{this, "t_table_name"},
      t_screen_heading{this, "t_screen_heading"}, t_program_name{this, "t_program_name"},
      t_design_version{this, "t_design_version"};
  platform::forms::TextBox bas__module_name{this, "bas__module_name"}, bas__description{this, "bas__description"},
      bas__programmer_sign{this, "bas__programmer_sign"}, bas__programmer_date{this, "bas__programmer_date"},
      bas__pc_shortname{this, "bas__pc_shortname"}, bas__table_name{this, "bas__table_name"},
      bas__screen_heading{this, "bas__screen_heading"}, bas__program_name{this, "bas__program_name"},
      SR01_comment_text{this, "SR01_comment_text"}, bas__design_version{this, "bas__design_version"};
  platform::forms::Frame Frame3D1{this, "Frame3D1"};
  platform::forms::CheckBox bas__storage_code{this, "bas__storage_code"}, bas__modify_code{this, "bas__modify_code"},
      bas__delete_code{this, "bas__delete_code"};
  platform::forms::Panel3D pan_comm_1{this, "pan_comm_1"};
  platform::forms::CommandButton com_ext_1_alt{this, "com_ext_1_alt"};
  platform::forms::CommandButton& com_ext_1 = Numbered("com_ext_", 1);

  // "Y" after a save inserted a new module, until the key field showed the
  // guidance.
  std::string mVsNewModuleSaved = "N";

  void ScreenToData() override;
  void DataToScreen() override;
  void TranslateAfterRead() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;
  void OpenFinder(int n) override;
  // Check boxes to their stored codes ("-1" is "Y", anything else "N").
  void PreWrite();
  void OpenDocumentation(int extension);

 protected:
  std::string HelpTopic() const override { return "mnt_mtab"; }
  std::string GuideId() const override { return "MTAB_MODULE"; }
  std::string RefreshMode() const override { return "MODULE"; }
  platform::forms::Control& KeyField() override { return bas__module_name; }
  platform::forms::Control& FirstAttrField() override { return bas__description; }
  std::string KeyText() override { return bas__module_name.Text(); }
  std::string FuncCaption(int n) const override { return n == 1 ? "Find Table..." : ""; }
  std::vector<appservices::BufferKey> MaintainedColumns() const override;
  std::vector<appservices::BufferKey> SaveCopyColumns() const override;
  std::vector<appservices::BufferKey> ChangedByOtherColumns() const override;
  void ClearData() override;
  void SetDefaults() override;
  void KeepKey() override;
  void RestoreKey() override;
  bool AcceptExisting() override;
  bool SaveChecks(const std::string& mode) override;
  void CodesBeforeWrite() override { PreWrite(); }
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
  void RefreshManager() override;
  bool DeleteAllowed() override;
  std::string CaptionSuffix() const override { return ""; }
  void RestoreCurrentObject() override;
  void KeyAreaEntered() override;
  void AttributesEntered() override;
  void AfterBrowse() override;
  std::string DeleteQuestion() const override;
  bool StaysInEnteredField(const std::string&) const override { return true; }

 private:
  std::string CheckModuleName();
  std::string CheckShortName();
  std::string CheckDate();
  std::string CheckTableName();
  void MakeCurrent(const std::string& module, const std::string& block);
  void FoldCase(platform::forms::TextBox& box, bool upper);
  // The field map of the transfers between the controls and DATA.
  std::vector<std::pair<platform::forms::TextBox*, appservices::BufferKey>> TextFields();
  std::vector<std::pair<platform::forms::CheckBox*, std::string>> CheckBoxes();

  bool deleting_ = false;
  bool hide_read_ = false;
};

// The support module of the form.
appservices::MaintenanceSupport& mtbma_ms();
// The window of instance n.
MtabForm& mtbma_mB(int n);

void mtbma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
void mtbma_ms_OpenForm(const appservices::CallingContext& context);
void mtbma_ms_DataToScreen(int n);
void mtbma_ms_ScreenToData(int n);
void mtbma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);
void mtbma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);

// ---- the documentation window --------------------------------------------------

class DocWindow : public platform::forms::Form {
 public:
  DocWindow();

  platform::forms::Frame attr_frame{this, "attr_frame"};
  platform::forms::Label t_bas__handbook_text_1{this, "t_bas__handbook_text_1"};
  std::array<platform::forms::TextBox*, 7> line{};
  platform::forms::CommandButton com_return_value{this, "com_return_value"}, com_skip_value{this, "com_skip_value"},
      com_escape{this, "com_escape"}, com_default{this, "com_default"},
      com_show_calling_form{this, "com_show_calling_form"}, com_ok{this, "com_ok"}, com_undo{this, "com_undo"},
      com_help{this, "com_help"};
  std::array<platform::forms::CommandButton*, 8> func{};
  platform::forms::PictureBox picture_hide_buttons{this, "picture_hide_buttons"};

  int N() const;
  // "Y" while the window closes with the whole application.
  std::string closing_with_application = "N";

 private:
  void OnLoad();
  void OnActivate();
  void OnUnload();
  void LineFocus(int i);
  void Ok();
  void Cancel();
  void Undo();
  void ShowStatus();

  std::vector<std::unique_ptr<platform::forms::Control>> owned_;
};

// One window's state.
struct DocWindowState {
  int InUse = 0;
  int CallerIndex = 0;
  int Minimised = 0;
  std::string StatusText;
};

struct DocWindows {
  std::vector<std::unique_ptr<DocWindow>> forms;
  std::vector<DocWindowState> state;
  std::vector<platform::forms::Control*> focus;
  std::vector<std::string> save;
};
DocWindows& mtbm1();
void ResetDocWindows();

void mtbma_ms_OpenFormM1(int caller_index, const std::string& caller_caption, platform::forms::Form* caller_form);
void mtbma_ms_DataToScreenM1(int w, int c);
void mtbma_ms_ScreenToDataM1(int w, int c);
std::string mtbma_ms_GetBufferValueM1(const std::string& buffer, const std::string& table, const std::string& column,
                                      int w);
std::string mtbma_ms_SetBufferValueM1(const std::string& buffer, const std::string& table, const std::string& column,
                                      int w, const std::string& value);

}  // namespace mtab
