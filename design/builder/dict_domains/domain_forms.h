// The domain window "Maintain Domain" (domma_mB): the named field types of
// the design dictionary, rows of qvd_libdef_gl_fields, on the shared
// maintenance frame, with its support module (domma_ms_...) and data module
// (domma_mc_...). The format window is in format_form.h.
#pragma once

#include <string>

#include "design/builder/appservices/maintenance_form.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/dict_domains/format_form.h"
#include "platform/forms/controls.h"

namespace dict_domains {

class DomainForm : public appservices::TemplateForm {
 public:
  DomainForm();

  platform::forms::Label t_bas__domain_name{this, "t_bas__domain_name"},
      t_bas__description{this, "t_bas__description"}, t_bas__dom_name_long{this, "t_bas__dom_name_long"},
      t_bas__data_type{this, "t_bas__data_type"}, t_bas__char_input{this, "t_bas__char_input"},
      t_bas__decimals{this, "t_bas__decimals"}, t_bas__neg_pos{this, "t_bas__neg_pos"},
      t_bas__justification{this, "t_bas__justification"}, t_bas__storage_type{this, "t_bas__storage_type"},
      t_bas__char_stored{this, "t_bas__char_stored"}, t_bas__format_code{this, "t_bas__format_code"},
      t_bas__format_code_out{this, "t_bas__format_code_out"};
  platform::forms::TextBox bas__domain_name{this, "bas__domain_name"}, bas__description{this, "bas__description"},
      bas__dom_name_long{this, "bas__dom_name_long"}, bas__char_input{this, "bas__char_input"},
      bas__decimals{this, "bas__decimals"}, bas__char_stored{this, "bas__char_stored"},
      bas__format_code{this, "bas__format_code"}, bas__format_code_out{this, "bas__format_code_out"},
      SR01_description{this, "SR01_description"}, tloc_description{this, "tloc_description"};
  platform::forms::ComboBox bas__data_type{this, "bas__data_type"}, bas__neg_pos{this, "bas__neg_pos"},
      bas__justification{this, "bas__justification"}, bas__storage_type{this, "bas__storage_type"};
  platform::forms::CheckBox bas__upcase{this, "bas__upcase"};
  // The two pages: "Attributes" (attr_frame) and "Input/Output Format"
  // (ext1_frame), the second available only for dates and numbers.
  platform::forms::TabDialog tab_attributes{this, "tab_attributes", -1, 2};
  platform::forms::Frame ext1_frame{this, "ext1_frame"}, Frame3D1{this, "Frame3D1"}, Frame3D2{this, "Frame3D2"};
  platform::forms::TextBox SR01_format_string{this, "SR01_format_string"},
      tloc_format_string{this, "tloc_format_string"};
  platform::forms::CheckBox tloc_chkbox_fld{this, "tloc_chkbox_fld"};
  // The window's own buttons alone (pan_comm_1), in front while the row of
  // command buttons is not shown; their twins in the full row (pan_comm_2).
  platform::forms::Panel3D pan_comm_1{this, "pan_comm_1"};
  platform::forms::CommandButton com_func_4_alt{this, "com_func_4_alt"}, com_ext_1_alt{this, "com_ext_1_alt"};
  platform::forms::CommandButton& com_ext_1() { return Numbered("com_ext_", 1); }
  // Hidden markers of the window's size and place (its command rows lie
  // inside the client area, so there is no second size).
  platform::forms::Shape shape_size_wh{this, "shape_size_wh"}, shape_size_tl{this, "shape_size_tl"},
      shape_size_tl_called{this, "shape_size_tl_called"};

  void ScreenToData() override;
  void DataToScreen() override;
  void TranslateAfterRead() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;
  // "FUNC_1", "FUNC_3": Find Format for the input or output format;
  // "FUNC_4": Find Reserved Words, to look at.
  void OpenFinder(int n) override;

 protected:
  std::string HelpTopic() const override { return "mnt_dom_hlp"; }
  bool ChecksEndSkipping() const override { return true; }
  std::string GuideId() const override { return "DOMAIN"; }
  std::string RefreshMode() const override { return "DOMAINS"; }
  // The explorer reads its branch of this kind again.
  void RefreshManager() override;
  std::string CaptionSuffix() const override { return ""; }
  std::string ChangedByOtherMessage() const override { return "This record has been updated by another user"; }
  std::string UnexpectedWriteError() const override { return "Unexpected error"; }
  platform::forms::Control& KeyField() override { return bas__domain_name; }
  platform::forms::Control& FirstAttrField() override { return bas__description; }
  std::string KeyText() override { return bas__domain_name.Text(); }
  const SizeMarkers* Markers() const override { return &markers_; }
  void LayOutClientArea(bool buttons) override;
  std::string FuncCaption(int n) const override;
  void PopupItems() override;
  std::vector<appservices::BufferKey> MaintainedColumns() const override;
  std::vector<appservices::BufferKey> SaveCopyColumns() const override;
  std::vector<appservices::BufferKey> ChangedByOtherColumns() const override;
  void ClearData() override;
  void SetDefaults() override;
  void KeepKey() override;
  void RestoreKey() override;
  bool SaveChecks(const std::string& mode) override;
  // A new record is checked as last taken in, and taken in after the
  // checks; a changed one is taken in first, so that a format emptied on
  // the screen cannot pass as the stored one.
  bool FieldsInBeforeChecks(const std::string& mode) const override { return mode != "INSERT"; }
  bool NumbersAreWhole();
  bool ConfirmSave(const std::string& mode) override;
  void KeyAreaEntered() override;
  void AttributesEntered() override;
  // After every browse step that was not declined, read or not: the data
  // type shown disables what it does not allow.
  void BrowseEnded() override;
  void RecordRestored() override;
  void CodesBeforeWrite() override;
  // The fields are taken into DATA with the stored codes before the read of
  // a finder's value, as before a write.
  void BeforeRelatedRead() override {
    ScreenToData();
    CodesBeforeWrite();
  }
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
  bool DeleteAllowed() override;

 private:
  SizeMarkers markers_{&shape_size_wh, nullptr, &shape_size_tl, &shape_size_tl_called};
  std::string CheckNumber(platform::forms::TextBox& box, const char* zero_message);
  std::string CheckStorage();
  std::string CheckFormat(platform::forms::TextBox& box, const char* related);
  // The fields that the data type (and the check box) lock: with `enable`
  // also unlocked where they apply, else only locked.
  void ApplyDataType(bool enable);
  // The "Input/Output Format" page and buttons for the data type.
  void ApplyFormatPage();
  // Entering or undoing a record: its fields set for its data type and
  // check box.
  void ApplyFieldAccess();
  void CheckBoxClicked();
  // Shows a page; chosen by the user (`focus`), its first field takes the
  // focus in the attribute area.
  void ShowPage(int page, bool focus = false);
  // A refused format code is emptied instead of put back.
  bool empty_refused_format_ = false;
  bool showing_page_ = false;
  bool showing_record_ = false;
};

// The six format codes of the workstation's number settings, the only
// formats of a numeric domain and none of a date domain's.
bool PredefinedNumericFormat(const std::string& code);

appservices::MaintenanceSupport& domma_ms();

// Opens a new instance of "domma_mB" for the caller.
void domma_ms_OpenForm(const appservices::CallingContext& context);
int domma_ms_AddBufferSlot();
std::string domma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string domma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);

// What Find Format and Find Reserved Words call back: the window is
// disabled while they are open; on their return it takes a chosen format
// code (Find Format's OK) into the field of the pressed button, is enabled
// again and shows its DATA.
void domma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);
void domma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);

// The data module: 0 done (outcome in gVsIoStatus), -1 database failure.
int domma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int domma_mc_SaveRecord(const std::string& form_mode, int n);
int domma_mc_DeleteRecord(int n);
// The where-used check: allowed "N" with a dictionary column that uses the
// domain. A successful check leaves its transaction open for the caller.
int domma_mc_ChkDel(int n, std::string& table, std::string& table_name, std::string& column_name,
                    std::string& allowed);
// "Y" in `reserved` when the word is in the reserved-word table (a failing
// look-up counts as not reserved).
int domma_mc_ChkReservedWord(int n, const std::string& word, std::string& reserved);
// The steps of a save: whether the check-box format "###" exists (gVsIoStatus
// "NOT_FOUND      " when not) and its insert; the dictionary columns of
// the domain taking over its attributes; the database domain altered and
// commented, or where the database refuses that, the prototype columns of
// the domain altered after a change of its storage. The domain's database
// name is always a quoted identifier.
int domma_mc_ChkCheckBoxFormat(int n);
int domma_mc_InsertFormat(int n);
int domma_mc_UpdateColumns(int n);
int domma_mc_AlterDomain(const std::string& mode, int n);
int domma_mc_AlterPrototypeColumns(int n);
// DROP DOMAIN for the delete (refused where the database has no such
// domain, which the delete ignores).
int domma_mc_DropDomain(int n);

}  // namespace dict_domains
