// The view maintenance form "Maintain View" (vwtma_mB): one row of the
// views table of the design dictionary (its name, base table, single-table
// flag, description, dates and signatures) with the description of its base
// table. The window is the shared maintenance frame; this unit gives its
// fields and checks (vwtma_mB), its support module (vwtma_ms_...) and its
// data module (vwtma_mc_...), which creates, rebuilds and drops the
// database view through the dictionary's view service.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/tables/table_form.h"
#include "platform/forms/controls.h"

namespace views {

// The buffer keys of a view's row, whatever the connection's view word.
inline constexpr const char* kViews = "qvd_libdef_views";
inline constexpr const char* kRelations = "qvd_libdef_relations";

// The ten columns of a view's row in the order of the buffers.
const std::vector<std::string>& ViewColumns();
// A stored value of a view's row, with the flag already -1/0 where it was
// Y/N, as the window's fields would show it: the names in capitals, a flag
// the check box cannot show as `shown`, the value the box then kept.
std::string ShownStoredValue(const std::string& column, const std::string& stored, const std::string& shown);

class ViewForm : public appservices::TemplateForm {
 public:
  ViewForm();

  platform::forms::Label t_view_name{this, "t_view_name"}, t_comment_text{this, "t_comment_text"},
      t_table_name{this, "t_table_name"}, t_cre_date{this, "t_cre_date"}, t_cre_sign{this, "t_cre_sign"},
      t_mod_date{this, "t_mod_date"}, t_mod_sign{this, "t_mod_sign"};
  platform::forms::TextBox bas__view_name{this, "bas__view_name"}, bas__comment_text{this, "bas__comment_text"},
      bas__table_name{this, "bas__table_name"}, bas__cre_date{this, "bas__cre_date"},
      bas__cre_sign{this, "bas__cre_sign"}, bas__mod_date{this, "bas__mod_date"},
      bas__mod_sign{this, "bas__mod_sign"}, SR01_comment_text{this, "SR01_comment_text"};
  platform::forms::CheckBox bas__single_table{this, "bas__single_table"};
  // The row of command buttons, and the panel of the buttons this window
  // does not use, below the client area.
  platform::forms::Panel3D pan_comm_2{this, "pan_comm_2"}, pan_comm_1{this, "pan_comm_1"};
  // The window's size and place: 6765 by 3330, or 3870 with the row; 30, 600
  // from the main window's corner or from the calling window's.
  platform::forms::Shape shape_size_wh{this, "shape_size_wh"}, shape_size_wh_alt{this, "shape_size_wh_alt"},
      shape_size_tl{this, "shape_size_tl"}, shape_size_tl_called{this, "shape_size_tl_called"};

  void ScreenToData() override;
  void DataToScreen() override;
  void TranslateAfterRead() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;
  // "...": the Find Table window for the base table of a new view.
  void FunctionClicked(int n) override;
  void OpenFinder(int n) override;
  // DATA single_table: "-1" becomes "Y", "0" becomes "N".
  void CheckBoxToYN();

 protected:
  std::string UnexpectedWriteError() const override { return "Unexpected error"; }
  std::string HelpTopic() const override { return "mnt_view_hlp"; }
  std::string GuideId() const override { return "VIEW_PROP"; }
  std::string RefreshMode() const override { return "VIEWS"; }
  platform::forms::Control& KeyField() override { return bas__view_name; }
  platform::forms::Control& FirstAttrField() override { return bas__comment_text; }
  std::string KeyText() override { return bas__view_name.Text(); }
  std::string FuncCaption(int n) const override { return n == 1 ? "Find Table..." : ""; }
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
  void CodesBeforeWrite() override { CheckBoxToYN(); }
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;
  void RefreshManager() override;
  bool DeleteAllowed() override;
  std::string CaptionSuffix() const override { return ""; }
  // A field check ends with the checks skipped until a field takes the
  // focus.
  bool ChecksEndSkipping() const override { return true; }
  const SizeMarkers* Markers() const override { return &markers_; }
  void RestoreCurrentObject() override;
  std::string ChangedByOtherMessage() const override { return "This record has been updated by another user"; }
  // The edited view stays the current view when a browse is declined.
  void BrowseDeclined() override { SetCurrView(Get("DATA", kViews, "view_name")); }
  void KeyAreaEntered() override;
  void AttributesEntered() override;
  bool StaysInEnteredField(const std::string&) const override { return true; }
  // A read shown in the fields goes back into DATA as the fields show it.
  void ReadShown() override;

 private:
  std::string CheckViewName();
  std::string CheckBaseTable();
  std::string CheckDate(platform::forms::TextBox& box);
  void SetCurrView(const std::string& name);
  // Puts `box` into a 3-D panel of its own at the given place in `area`.
  void InPanel(platform::forms::TextBox& box, platform::forms::Control& area, int left, int top, int width);
  bool deleting_ = false;
  std::vector<std::unique_ptr<platform::forms::Panel3D>> field_panels_;
  SizeMarkers markers_{&shape_size_wh, &shape_size_wh_alt, &shape_size_tl, &shape_size_tl_called};
};

// ---- the support module ------------------------------------------------------

appservices::MaintenanceSupport& vwtma_ms();
void vwtma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
// The open routine of the main window's menu item "&View...".
void vwtma_ms_OpenForm(const appservices::CallingContext& context);
std::string vwtma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string vwtma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);
// A DATA slot holding only the view name, for the dictionary manager's
// delete without a window.
int vwtma_ms_AddBufferSlot();
// The fields of window n into its DATA, as they show a read.
void vwtma_ms_RefreshData(int n);
// The Find Table window hands its chosen table back.
void vwtma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);
// Disables the own window while a child window that is not modal is open
// (none of the windows it opens is, as shipped); errors are ignored.
void vwtma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);
ViewForm& vwtma_mB(int n);

// ---- the data module: 0 done (outcome in gVsIoStatus), -1 database failure ---

int vwtma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int vwtma_mc_SaveRecord(const std::string& form_mode, int n);
int vwtma_mc_DeleteRecord(int n);
// Where the view is used; the first use found (allowed "N"), or allowed "Y".
int vwtma_mc_ChkDel(int n, tables::TableUse& use);
int vwtma_mc_ChkChilds(int n);

// Gives the Dictionary Manager the view windows' open routines (the
// builder's main window calls it when it is made).
void InstallViewProcedures();

}  // namespace views
