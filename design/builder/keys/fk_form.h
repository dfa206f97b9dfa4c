// The foreign key form "Maintain Foreign Key" (tfkma_mB): one row of
// qvd_libdef_unitykeys, from the source table or view the window serves to
// the target table typed in its key field, composed in three column lists
// (the target's primary key, the free source columns, the foreign key
// columns); and the Attributes window (tfkat_ub) of one foreign key column,
// its existence check. The window is the shared maintenance frame.
#pragma once

#include <string>

#include "design/builder/appservices/maintenance_template.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"

namespace keys {

class ForeignKeyForm : public appservices::TemplateForm {
 public:
  ForeignKeyForm();

  platform::forms::Label t_bas__target_table{this, "t_bas__target_table"}, lblAvail{this, "lblAvail"},
      lblPKey{this, "lblPKey"}, Label1{this, "Label1"};
  platform::forms::Panel3D Pan_bas__target_table{this, "Pan_bas__target_table"}, panSrcCols{this, "panSrcCols"},
      panSrcFKey{this, "panSrcFKey"}, panTgtPKey{this, "panTgtPKey"}, panNoAvail{this, "panNoAvail"},
      panel_grd_avail{this, "panel_grd_avail"}, panel_grd_srcpkey{this, "panel_grd_srcpkey"},
      panel_grd_tgtpkey{this, "panel_grd_tgtpkey"}, pan_comm_1{this, "pan_comm_1"}, pan_comm_2{this, "pan_comm_2"};
  platform::forms::TextBox bas__target_table{this, "bas__target_table"};
  platform::forms::LineControl guide_line{this, "Line6"};
  platform::forms::Grid grd_avail{this, "grd_avail"}, grd_srcpkey{this, "grd_srcpkey"},
      grd_tgtpkey{this, "grd_tgtpkey"};
  // The window's size and place markers.
  platform::forms::Shape shape_size_wh{this, "shape_size_wh"}, shape_size_tl{this, "shape_size_tl"},
      shape_size_tl_called{this, "shape_size_tl_called"};
  platform::forms::CommandButton ComMove1{this, "ComMove1"}, ComMove2{this, "ComMove2"}, ComUp{this, "ComUp"},
      ComDown{this, "ComDown"}, ComAttr{this, "ComAttr"}, ComUp_alt{this, "ComUp_alt"},
      ComDown_alt{this, "ComDown_alt"}, ComAttr_alt{this, "ComAttr_alt"};

  void ScreenToData() override;
  // The target field's check ends with the checks skipped until a field
  // takes the focus.
  bool ChecksEndSkipping() const override { return true; }
  void DataToScreen() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;
  void OpenFinder(int n) override;

  // One page of the target's primary key / of the source columns.
  void LoadTgtPKeyPage(const std::string& page_mode);
  void LoadAvailPage(const std::string& page_mode);
  // Moves the selected column into the foreign key / back to the free list.
  void MoveIn();
  void MoveBack();
  void UpDown(bool up);
  // Opens the Attributes window of the selected foreign key column.
  void OpenColumnAttributes();

 protected:
  std::string UnexpectedWriteError() const override { return "Unexpected error"; }
  // A window loaded by itself opens the regular window on the current table.
  std::string LoadedAloneContext() const override { return "WOLK_TOP_MENU_TAB"; }
  void OpenInPlaceOfLoadedAlone() override;
  std::string HelpTopic() const override { return "mnt_fkey_hlp"; }
  std::string GuideId() const override { return "FOREIGN_KEY"; }
  std::string RefreshMode() const override { return "CONNECTIONS"; }
  platform::forms::Control& KeyField() override { return bas__target_table; }
  platform::forms::Control* FirstFocusField() override { return &bas__target_table; }
  const SizeMarkers* Markers() const override { return &markers_; }
  // The toolbar's pictures follow the explorer and design windows, not this
  // one.
  bool ActivateSetsToolbar() const override { return false; }
  platform::forms::Control& FirstAttrField() override { return grd_avail; }
  std::string KeyText() override { return bas__target_table.Text(); }
  std::string FuncCaption(int n) const override { return n == 1 ? "Find Target Table" : ""; }
  std::vector<appservices::BufferKey> MaintainedColumns() const override;
  std::vector<appservices::BufferKey> SaveCopyColumns() const override;
  std::vector<appservices::BufferKey> ChangedByOtherColumns() const override;
  void ClearData() override;
  void SetDefaults() override;
  void KeepKey() override;
  void RestoreKey() override;
  bool AcceptNew() override;
  bool ReadyForAttributes() override;
  bool SaveChecks(const std::string& mode) override;
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
  void RefreshManager() override;
  bool DeleteAllowed() override;
  std::string CaptionSuffix() const override;
  void RestoreCurrentObject() override;
  std::string ChangedByOtherMessage() const override { return "This record has been updated by another user"; }
  std::string SaveFailedMessage() const override { return "Update operation failed."; }
  void RecordRestored() override;
  void KeyAreaEntered() override;
  void AttributesEntered() override;
  void AfterBrowse() override;
  bool StaysInEnteredField(const std::string&) const override { return true; }

 private:
  std::string Data(const std::string& column) { return Get("DATA", "qvd_libdef_unitykeys", column); }
  std::string CheckTarget();
  void LoadPage(bool target_key, const std::string& page_mode);
  // Takes the foreign key columns out of the free list.
  void DropKeyColumnsFromAvail();
  void ListButtons(bool attributes);
  // One size with the row of command buttons or without it.
  SizeMarkers markers_{&shape_size_wh, nullptr, &shape_size_tl, &shape_size_tl_called};
  std::string last_write_;  // "INSERT", "UPDATE" or "DELETE"
  bool in_attributes_ = false;
};

// ---- support module -----------------------------------------------------------

void tfkma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
void tfkma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);
void tfkma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);
// The window of slot n.
ForeignKeyForm& tfkma_mB(int n);

// ---- the Attributes window of a foreign key column ------------------------------

class ColumnAttributes : public platform::forms::Form {
 public:
  ColumnAttributes();
  platform::forms::Frame frmSelected{this, "frmSelected"};
  platform::forms::Panel3D panTableName{this, "panTableName"}, panColumnName{this, "panColumnName"},
      panTargetTable{this, "panTargetTable"}, panErrorMessage{this, "panErrorMessage"};
  platform::forms::Label LblTargetTable{this, "LblTargetTable"}, lblErrorMessage{this, "lblErrorMessage"};
  platform::forms::CheckBox chkExist{this, "chkExist"};
  platform::forms::TextBox txtErrorMessage{this, "txtErrorMessage"};
  platform::forms::CommandButton comCancel{this, "comCancel"}, comSave{this, "comSave"},
      com_helpF1{this, "com_helpF1"}, com_default{this, "com_default"},
      com_show_calling_form{this, "com_show_calling_form"}, com_escape{this, "com_escape"},
      com_close{this, "com_close"}, com_help{this, "com_help"};
  platform::forms::PictureBox picture_hide_buttons{this, "picture_hide_buttons"};

  void Save();

 private:
  void OnLoad();
};

// Opens the window modally for the column in the caller's DATA (tmp
// SelColumn of the foreign key form's slot); returns when it has closed.
void tfkat_us_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
std::string tfkat_us_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string tfkat_us_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);
void tfkat_us_DataToScreen(int n);
void tfkat_us_ScreenToData(int n);
void tfkat_us_Save(int n);
// The column's existence check: read into DATA, written from DATA.
int tfkat_uo_GetChkExist(int n);
int tfkat_uo_SaveChkExist(int n);
// The window while it is open (a test inspects it), else nullptr.
ColumnAttributes* tfkat_ub();

}  // namespace keys
