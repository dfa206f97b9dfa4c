// The column maintenance form "Maintain Table Column" (colma_mB): one row
// of qvd_libdef_fields, a column of a dictionary table, with its type and
// storage, default, date, conditions, domain, combo box and field-level
// help. The window is the shared maintenance frame; this unit gives its
// fields and rules (colma_mB), its support module (colma_ms_...) and its
// data module (colma_mc_...).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "platform/forms/controls.h"

namespace columns {

inline constexpr const char* kFields = "qvd_libdef_fields";
inline constexpr const char* kDomains = "qvd_libdef_gl_fields";
inline constexpr const char* kLists = "qvd_libdef_lov_table";

// The 52 entries of the column record in the buffers, in their order; the
// view indicator is "view_dbkey_ind" whatever the connection's view word.
const std::vector<std::string>& ColumnRecord();
// The eight type attributes that a domain gives its columns.
const std::vector<std::string>& DomainAttributes();

class ColumnForm : public appservices::TemplateForm {
 public:
  ColumnForm();

  platform::forms::Label t_column_name{this, "t_column_name"};
  platform::forms::TextBox bas__column_name{this, "bas__column_name"}, bas__table_name{this, "bas__table_name"};
  platform::forms::TabStrip tab_attributes{this, "tab_attributes"};
  // The row of command buttons: Save, Delete, Close, Help and Reserved Words.
  platform::forms::Panel3D pan_comm_2{this, "pan_comm_2"};
  // The size and place markers: the client area 8535 wide and 4935 high
  // (4950 with the row of command buttons), opened 90 from the left at the
  // top of the main window, or of the calling window.
  platform::forms::Shape shape_size_wh{this, "shape_size_wh"}, shape_size_wh_alt{this, "shape_size_wh_alt"},
      shape_size_tl{this, "shape_size_tl"}, shape_size_tl_called{this, "shape_size_tl_called"};
  platform::forms::Frame ext1_frame{this, "ext1_frame"}, ext2_frame{this, "ext2_frame"}, ext3_frame{this, "ext3_frame"},
      frameData{this, "frameData"}, frameStore{this, "frameStore"}, frameCombo{this, "frameCombo"},
      frameFKey{this, "frameFKey"};
  // Page 0.
  platform::forms::TextBox bas__domain_name{this, "bas__domain_name"}, SR01_description{this, "SR01_description"},
      bas__comment_text{this, "bas__comment_text"}, bas__mod_date{this, "bas__mod_date"},
      bas__screen_label{this, "bas__screen_label"}, bas__char_input{this, "bas__char_input"},
      bas__decimals{this, "bas__decimals"}, bas__char_stored{this, "bas__char_stored"},
      bas__col_name_long{this, "bas__col_name_long"};
  platform::forms::ComboBox bas__data_type{this, "bas__data_type"}, bas__neg_pos{this, "bas__neg_pos"},
      bas__justification{this, "bas__justification"}, bas__storage_type{this, "bas__storage_type"};
  platform::forms::CheckBox bas__upcase{this, "bas__upcase"};
  // Page 1.
  platform::forms::TextBox bas__def_value{this, "bas__def_value"}, bas__access_test{this, "bas__access_test"},
      bas__deletion_test{this, "bas__deletion_test"};
  platform::forms::CheckBox bas__modify_code{this, "bas__modify_code"};
  // Page 2.
  platform::forms::ComboBox bas__lov_code{this, "bas__lov_code"};
  platform::forms::TextBox bas__lov_table_name{this, "bas__lov_table_name"},
      SR02_description{this, "SR02_description"}, bas__validation{this, "bas__validation"},
      bas__error_message{this, "bas__error_message"}, bas__target_table{this, "bas__target_table"};
  platform::forms::CheckBox bas__existing_record{this, "bas__existing_record"};
  // Page 3.
  std::array<platform::forms::TextBox*, 7> bas__handbook_text{};
  // The fields' captions.
  platform::forms::Label t_domain_name{this, "t_domain_name"}, t_comment_text{this, "t_comment_text"},
      t_mod_date{this, "t_mod_date"}, t_screen_label{this, "t_screen_label"},
      t_col_name_long{this, "t_col_name_long"}, t_data_type{this, "t_data_type"},
      t_char_input{this, "t_char_input"}, t_decimals{this, "t_decimals"}, t_neg_pos{this, "t_neg_pos"},
      t_justification{this, "t_justification"}, t_storage_type{this, "t_storage_type"},
      t_char_stored{this, "t_char_stored"}, t_def_value{this, "t_def_value"},
      t_access_test{this, "t_access_test"}, t_deletion_test{this, "t_deletion_test"},
      t_lov_code{this, "t_lov_code"}, t_lov_table_name{this, "t_lov_table_name"},
      t_validation{this, "t_validation"}, t_error_message{this, "t_error_message"},
      t_target_table{this, "t_target_table"};

  void ScreenToData() override;
  void DataToScreen() override;
  // The check-box states "-1" and "0" of upcase, modify_code and
  // existing_record in DATA become the stored "Y" and "N".
  void ConvCheckBoxes();
  void TranslateAfterRead() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;
  void OpenFinder(int n) override;
  void FunctionEnded(int n) override;
  // Shows page n (0 to 3) of tab_attributes.
  void ShowPage(int page);
  // The field rules of the eight type fields by the domain and data type.
  void SetTypeFields();
  // After a browse, whatever it read: the type fields as the domain allows.
  void BrowseEnded() override { SetTypeFields(); }
  bool FuncButtonsAfterEntry() const override { return true; }
  // The defaults of a new column into DATA, each marked valid, and shown.
  void SetNewDefaults();

 protected:
  // The right press and the mouse moving over the window or its frames
  // show the popup and the status text again.
  void RightPressPopup() override { SetPopupMenu(N()); }
  void MovedOverStatus() override;
  const SizeMarkers* Markers() const override { return &markers_; }
  // The pages fill the client area down to the browse buttons, which stand
  // above the row of command buttons, or at the bottom without it.
  void LayOutClientArea(bool buttons) override;
  std::string HelpTopic() const override { return "mnt_col_hlp"; }
  bool ChecksEndSkipping() const override { return true; }
  std::string GuideId() const override { return "TABLE_COL"; }
  std::string RefreshMode() const override { return "COLUMNS"; }
  platform::forms::Control& KeyField() override { return bas__column_name; }
  platform::forms::Control& FirstAttrField() override { return bas__domain_name; }
  platform::forms::Control* FirstFocusField() override { return &bas__column_name; }
  bool LaterActivationSkipsCheck() const override { return true; }
  std::string KeyText() override { return bas__column_name.Text(); }
  std::string FuncCaption(int n) const override;
  void PopupItems() override;
  std::vector<appservices::BufferKey> MaintainedColumns() const override;
  std::vector<appservices::BufferKey> SaveCopyColumns() const override;
  std::vector<appservices::BufferKey> ChangedByOtherColumns() const override;
  void ClearData() override;
  void NewRecordCleared() override;
  void SetDefaults() override { SetNewDefaults(); }
  void KeepKey() override;
  void RestoreKey() override;
  bool SaveChecks(const std::string& mode) override;
  std::vector<CaptionText> CaptionTexts() override {
    return {{&bas__screen_label, "Screen Label", bas__screen_label.Text()}};
  }
  void CodesBeforeWrite() override { ConvCheckBoxes(); }
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
  void RefreshManager() override;
  bool DeleteRecordAllowed() override;
  bool DeleteAllowed() override;
  bool ConfirmSave(const std::string& mode) override;
  void KeyAreaEntered() override;
  void AttributesEntered() override;
  bool StaysInEnteredField(const std::string&) const override { return true; }
  std::string CaptionSuffix() const override;
  void RestoreCurrentObject() override;
  std::string ChangedByOtherMessage() const override { return "This record has been updated by another user."; }

 private:
  // A field moved between the screen and DATA: its control and key.
  struct Moved {
    platform::forms::Control* control;
    const char* table;
    std::string column;
  };
  // The 33 moved fields in their order.
  std::vector<Moved> MovedFields();
  SizeMarkers markers_{&shape_size_wh, &shape_size_wh_alt, &shape_size_tl, &shape_size_tl_called};
  // A refusal of a field rule: its message, with the field's page (-1 none)
  // to show once the value at entry is back.
  std::string Reject(int page, const std::string& message);
  void ShowRefusedPage();
  bool Changed(platform::forms::Control& c) const;
  // The protection test: true when the changed field is protected.
  bool Protected(platform::forms::Control& c, const std::function<bool()>& rule);
  std::string Data(const std::string& column) { return Get("DATA", kFields, column); }
  void ValidationsPage();
  std::string DdlQuestion(bool drop_only) const;

  std::string CheckColumnName();
  std::string CheckColNameLong();
  std::string CheckDefValue();
  std::string CheckModDate();
  std::string CheckValidation();
  std::string CheckCondition(platform::forms::TextBox& box, const char* kind);
  std::string CheckDomain();
  std::string CheckLovCode();
  std::string CheckLovTableName();
  std::string CheckDataType();
  std::string CheckStorageType();
  std::string CheckLength(platform::forms::TextBox& box, const char* empty_message);
  std::string CheckDecimals();
  std::string CheckCode(platform::forms::ComboBox& box, bool by_type, const char* message);
  std::string CheckUpcase();

  std::vector<std::unique_ptr<platform::forms::Control>> owned_;
  bool page_from_rule_ = false;
  int refused_page_ = -1;  // the page of the refusal being made
};

// The support module of the form.
appservices::MaintenanceSupport& colma_ms();

void colma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
std::string colma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string colma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);
// A DATA slot without a window for the explorer's column delete.
int colma_ms_AddBufferSlot();
void colma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);
void colma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);
// Gives the explorer the column procedures (the builder's main window
// calls it when it is made).
void InstallColumnProcedures();

// The window of instance n.
ColumnForm& colma_mB(int n);

using ColumnUse = dictionary_manager::ColumnUse;
// The reason line of a refused delete ("" for none).
std::string ColumnDeleteReason(const ColumnUse& use);

// The data module: 0 done (outcome in gVsIoStatus), -1 database failure.
int colma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int colma_mc_SaveRecord(const std::string& mode, int n);
int colma_mc_UpdateFieldInput(int n);
int colma_mc_AddColumn(const std::string& mode, int n);
int colma_mc_ChkDel(int n, ColumnUse& use);
int colma_mc_DeleteRecord(int n);
int colma_mc_DropColumn(int n);
int colma_mc_ChkResWord(int n, const std::string& word, std::string& found);

}  // namespace columns
