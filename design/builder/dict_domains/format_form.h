// The format window "Maintain Format" (fmtma_mB): the input and output
// pictures of the design dictionary, rows of qvd_libdef_gl_format, on the
// shared maintenance frame; with its support module (fmtma_ms_...) and its
// data module (fmtma_mc_...).
#pragma once

#include <string>

#include "design/builder/appservices/maintenance_form.h"
#include "design/builder/appservices/maintenance_template.h"
#include "platform/forms/controls.h"

namespace dict_domains {

class FormatForm : public appservices::TemplateForm {
 public:
  FormatForm();

  platform::forms::Label t_bas__format_code{this, "t_bas__format_code"},
      t_bas__description{this, "t_bas__description"}, t_bas__format_string{this, "t_bas__format_string"},
      t_bas__def_value{this, "t_bas__def_value"}, t_bas__error_message{this, "t_bas__error_message"};
  platform::forms::TextBox bas__format_code{this, "bas__format_code"}, bas__description{this, "bas__description"},
      bas__format_string{this, "bas__format_string"}, bas__def_value{this, "bas__def_value"},
      bas__error_message{this, "bas__error_message"};
  // The size and place markers: the client area 8040 wide and 2745 high
  // (3240 with the row of command buttons), opened 60 from the left and
  // 1455 from the top of the main window, or of the calling window.
  platform::forms::Shape shape_size_wh{this, "shape_size_wh"}, shape_size_wh_alt{this, "shape_size_wh_alt"},
      shape_size_tl{this, "shape_size_tl"}, shape_size_tl_called{this, "shape_size_tl_called"};

  void ScreenToData() override;
  void DataToScreen() override;
  int GetRecordData(const std::string& read_mode, const std::string& related) override;

 protected:
  std::string HelpTopic() const override { return "mnt_fmt_hlp"; }
  std::string GuideId() const override { return "FORMAT"; }
  std::string RefreshMode() const override { return "FORMATS"; }
  // The explorer reads its branch of this kind again.
  void RefreshManager() override;
  std::string CaptionSuffix() const override { return ""; }
  const SizeMarkers* Markers() const override { return &markers_; }
  // A field check ends with the checks skipped until a field takes the
  // focus.
  bool ChecksEndSkipping() const override { return true; }
  void LayOutClientArea(bool buttons) override;
  // This window closes its call failures with a full stop.
  std::string CallFailedStop() const override { return "."; }
  platform::forms::Control& KeyField() override { return bas__format_code; }
  platform::forms::Control& FirstAttrField() override { return bas__description; }
  std::string KeyText() override { return bas__format_code.Text(); }
  std::string FuncCaption(int) const override { return ""; }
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
  int SaveRecordData(const std::string& mode) override;
  int DeleteRecordData() override;

 private:
  void EnableErrorMessage();
  std::string CheckErrorMessage();
  bool DeleteAllowed() override;
  SizeMarkers markers_{&shape_size_wh, &shape_size_wh_alt, &shape_size_tl, &shape_size_tl_called};
};

appservices::MaintenanceSupport& fmtma_ms();

// Opens a new instance of "fmtma_mB" for the caller.
void fmtma_ms_OpenForm(const appservices::CallingContext& context);
int fmtma_ms_AddBufferSlot();
std::string fmtma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string fmtma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);

// The data module: 0 done (outcome in gVsIoStatus), -1 database failure.
int fmtma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related);
int fmtma_mc_SaveRecord(const std::string& form_mode, int n);
int fmtma_mc_DeleteRecord(int n);
// The where-used check: allowed "N" and the first domain (by name) that
// uses the format, or "Y" and " ".
int fmtma_mc_ChkDel(int n, std::string& domain, std::string& allowed);

}  // namespace dict_domains
