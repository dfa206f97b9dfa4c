// The local workspace field form "Maintain Local Workspace" (tlcma_mB): the
// fields that a design module keeps in its own workspace, rows of
// qvd_libdef_fields under the table name "TLOC_" + module. The window is the
// shared maintenance frame with four attribute pages; this unit gives its
// fields and checks (tlcma_mB), its support module (tlcma_ms_...) and its
// data module (tlcma_mc_...).
#pragma once

#include <string>
#include <vector>

#include "design/builder/appservices/maintenance_template.h"
#include "platform/forms/controls.h"

namespace local_fields {

inline constexpr const char* kFields = "qvd_libdef_fields";
inline constexpr const char* kDomains = "qvd_libdef_gl_fields";
inline constexpr const char* kLists = "qvd_libdef_lov_table";

// The columns of a local workspace field in the order they are read.
const std::vector<std::string>& FieldColumns();

// The frame's entry flag under this form's name for it: "Y" while an
// attribute field's focus enters the attribute area, which then keeps the
// focus there; "N" after every entry.
extern std::string& gVsKeepAttrFocus;

// The workspace table of a design module.
inline std::string WorkspaceTable(const std::string& module) { return "TLOC_" + module; }

class LocalFieldForm : public appservices::TemplateForm {
 public:
  LocalFieldForm();

  platform::forms::Label t_column_name{this, "t_column_name"};
  // The fields' captions.
  platform::forms::Label t_domain_name{this, "t_domain_name"}, t_comment_text{this, "t_comment_text"},
      t_mod_date{this, "t_mod_date"}, t_screen_label{this, "t_screen_label"}, t_data_type{this, "t_data_type"},
      t_char_input{this, "t_char_input"}, t_decimals{this, "t_decimals"}, t_neg_pos{this, "t_neg_pos"},
      t_justification{this, "t_justification"}, t_storage_type{this, "t_storage_type"},
      t_char_stored{this, "t_char_stored"}, t_access_test{this, "t_access_test"}, t_lov_code{this, "t_lov_code"},
      t_lov_table_name{this, "t_lov_table_name"}, t_validation{this, "t_validation"},
      t_error_message{this, "t_error_message"};
  platform::forms::TextBox bas__table_name{this, "bas__table_name"}, bas__column_name{this, "bas__column_name"};
  platform::forms::TabStrip tab_attributes{this, "tab_attributes"};
  platform::forms::Frame ext1_frame{this, "ext1_frame"}, ext2_frame{this, "ext2_frame"},
      ext3_frame{this, "ext3_frame"}, frameData{this, "frameData"}, frameStore{this, "frameStore"},
      frameLov{this, "frameLov"};
  platform::forms::TextBox bas__domain_name{this, "bas__domain_name"}, bas__comment_text{this, "bas__comment_text"},
      bas__mod_date{this, "bas__mod_date"}, bas__screen_label{this, "bas__screen_label"},
      bas__char_input{this, "bas__char_input"}, bas__decimals{this, "bas__decimals"},
      bas__char_stored{this, "bas__char_stored"}, SR01_description{this, "SR01_description"},
      bas__access_test{this, "bas__access_test"}, bas__lov_table_name{this, "bas__lov_table_name"},
      bas__validation{this, "bas__validation"}, bas__error_message{this, "bas__error_message"},
      SR02_description{this, "SR02_description"};
  platform::forms::ComboBox bas__data_type{this, "bas__data_type"}, bas__neg_pos{this, "bas__neg_pos"},
      bas__justification{this, "bas__justification"}, bas__storage_type{this, "bas__storage_type"},
      bas__lov_code{this, "bas__lov_code"};
  platform::forms::CheckBox bas__upcase{this, "bas__upcase"}, bas__modify_code{this, "bas__modify_code"};
  platform::forms::TextBox bas__handbook_text_1{this, "bas__handbook_text_1"},
      bas__handbook_text_2{this, "bas__handbook_text_2"}, bas__handbook_text_3{this, "bas__handbook_text_3"},
      bas__handbook_text_4{this, "bas__handbook_text_4"}, bas__handbook_text_5{this, "bas__handbook_text_5"},
      bas__handbook_text_6{this, "bas__handbook_text_6"}, bas__handbook_text_7{this, "bas__handbook_text_7"};
  platform::forms::TextBox& Handbook(int line);  // 1 .. 7
  // Markers below the shown area from which the window takes its size and
  // place.
  platform::forms::Shape shape_size_wh{this, "shape_size_wh"}, shape_size_wh_alt{this, "shape_size_wh_alt"},
      shape_size_tl{this, "shape_size_tl"}, shape_size_tl_called{this, "shape_size_tl_called"};

  // "Y" while the window closes because the session ends, the task list
  // closes the program or the main window closes; set by every close
  // request.
  std::string mVsAppClosing = "N";
  // The step in which a closing window hands back to the window that
  // called it: no caller of this form expects anything.
  void ReturnToCaller(int /*n*/, const std::string& /*caller*/, int /*caller_n*/) {}

  void ScreenToData() override;
  void DataToScreen() override;
  void TranslateAfterRead() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;
  void OpenFinder(int n) override;
  // Shows page 0 .. 3 of the attributes.
  void ShowTab(int tab);
  // Switches to page 0 .. 3: the tab strip's Click runs only when another
  // page was shown (a refused field's page).
  void SelectTab(int tab);
  // The format fields follow the domain and the data type shown.
  void EnableFormatFields();
  void CheckBoxesToYN();
  // The defaults of a new field into DATA, each marked valid in VALID, the
  // date of change today in the workstation's order; then shown.
  void InitNewRecord();

 protected:
  std::string HelpTopic() const override { return "mnt_wkspf_hlp"; }
  std::string GuideId() const override;
  std::string RefreshMode() const override { return "LOCALFIELDS"; }
  platform::forms::Control& KeyField() override { return bas__column_name; }
  // From the first activation on the key field gets the focus back.
  platform::forms::Control* FirstFocusField() override { return &bas__column_name; }
  platform::forms::Control& FirstAttrField() override { return bas__domain_name; }
  std::string KeyText() override { return bas__column_name.Text(); }
  std::string FuncCaption(int n) const override;
  std::vector<appservices::BufferKey> MaintainedColumns() const override;
  std::vector<appservices::BufferKey> SaveCopyColumns() const override;
  std::vector<appservices::BufferKey> ChangedByOtherColumns() const override;
  void ClearData() override;
  void SetDefaults() override { InitNewRecord(); }
  void KeyAreaEntered() override;
  const SizeMarkers* Markers() const override { return &markers_; }
  void LayOutClientArea(bool buttons) override;
  // An attribute field entered from the key area keeps the focus in either
  // mode; entered otherwise, the area opens on its first page.
  bool StaysInEnteredField(const std::string& /*mode*/) const override { return true; }
  void AttributesEntered() override;
  // In the attribute area the popup's extension entries are ready but hidden.
  void PopupItems() override;
  bool CurrFieldNamesInstance() const override { return true; }
  bool LaterActivationSkipsCheck() const override { return true; }
  // A look-up button whose find window has closed runs the whole
  // activation: the window's module is the current one again.
  bool FinderCloseRunsActivation() const override { return true; }
  bool ChecksEndSkipping() const override { return true; }
  // A browse ends with the format fields following the record read.
  void BrowseEnded() override { EnableFormatFields(); }
  void KeepKey() override;
  void RestoreKey() override;
  bool AcceptExisting() override;
  void MarkNewRecord() override;
  bool SaveChecks(const std::string& mode) override;
  // The save's rules across fields run in every mode.
  bool ChecksBeforeMode() const override { return true; }
  std::vector<CaptionText> CaptionTexts() override {
    return {{&bas__screen_label, "Default Screen Label", bas__screen_label.Text()}};
  }
  void CodesBeforeWrite() override { CheckBoxesToYN(); }
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
  void RefreshManager() override;
  bool DeleteAllowed() override;
  std::string CaptionSuffix() const override;
  void RestoreCurrentObject() override;
  std::string ChangedByOtherMessage() const override { return "This record has been updated by another user"; }
  std::string UnexpectedWriteError() const override { return "Unexpected error"; }

 private:
  bool Editing();
  void EnterAttributes();
  void TabClicked();
  bool Changed(platform::forms::Control& c);
  bool DomainNamed();
  std::string CheckName();
  std::string CheckDomain();
  std::string CheckDate();
  std::string CheckDataType();
  std::string CheckStorageType();
  std::string CheckCharInput();
  std::string CheckCharStored();
  std::string CheckDecimals();
  std::string CheckSign();
  std::string CheckJustification();
  std::string CheckUpcase();
  std::string CheckAccessTest();
  std::string CheckLovCode();
  std::string CheckLovTable();
  std::string CheckValidation();
  void Func2Click();

  SizeMarkers markers_{&shape_size_wh, &shape_size_wh_alt, &shape_size_tl, &shape_size_tl_called};
};

// The support module of the form.
appservices::MaintenanceSupport& tlcma_ms();

void tlcma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
std::string tlcma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string tlcma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);
// Takes the fields of window n into its DATA buffer.
void tlcma_ms_TakeScreen(int n);
void tlcma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);
void tlcma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);

// The data module: 0 done (outcome in gVsIoStatus), -1 database failure.
int tlcma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int tlcma_mc_SaveRecord(const std::string& form_mode, int n);
int tlcma_mc_InsertWorkspaceTable(int n);
int tlcma_mc_UpdateFormFieldChars(int n);
int tlcma_mc_DeleteRecord(int n);
int tlcma_mc_ChkDel(int n, std::string& kind, std::string& module, std::string& panel, std::string& allowed);
int tlcma_mc_ChkReservedWord(int n, const std::string& name, std::string& reserved);

}  // namespace local_fields
