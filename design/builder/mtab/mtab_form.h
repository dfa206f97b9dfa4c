// The master-table design-module form "Maintain M TAB" (mtbma_mB): one row
// of qvd_screen_general, a design module of building block M_TAB (M_CHA and
// M_KEY modules open in it too), with its documentation window
// "Documentation" (mtbma_m1). The window is the shared design-module form;
// this unit gives its family table, its own fields (the table operations)
// and its base-table check. The data module is design_module_data.h and
// mtab_data.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "design/builder/mtab/design_module_form.h"

namespace mtab {

class MtabForm : public DesignModuleForm {
 public:
  MtabForm();
  // The popup of the function buttons and record commands.
  void FuncButtonMenu() { ShowPopupMenu(); }

  platform::forms::Frame Frame3D1{this, "Frame3D1"};
  // The row of command buttons.
  platform::forms::Panel3D pan_comm_2{this, "pan_comm_2"};
  // The window's size and place markers.
  platform::forms::Shape shape_size_wh{this, "shape_size_wh"}, shape_size_tl{this, "shape_size_tl"},
      shape_size_tl_called{this, "shape_size_tl_called"};
  platform::forms::CheckBox bas__storage_code{this, "bas__storage_code"}, bas__modify_code{this, "bas__modify_code"},
      bas__delete_code{this, "bas__delete_code"};

 protected:
  std::vector<std::pair<platform::forms::CheckBox*, std::string>> CheckBoxes() override;
  std::vector<platform::forms::Control*> KeptOnUpdate() override { return {&bas__table_name}; }
  std::string UnexpectedReadError() const override { return "Unexpected error."; }
  bool CheckBoxTakesAnyNumber() const override { return true; }
  bool UndoFocusByShownValue() const override { return true; }
  std::string CheckTableName() override;
  void AfterBrowse() override;
  const SizeMarkers* Markers() const override { return &markers_; }

 private:
  // The row of command buttons lies inside the client area: one size with
  // it or without it.
  SizeMarkers markers_{&shape_size_wh, nullptr, &shape_size_tl, &shape_size_tl_called};
};

const FormFamily& MtabFamily();
// The support module of the form.
appservices::MaintenanceSupport& mtbma_ms();
// The window of instance n.
MtabForm& mtbma_mB(int n);
// The support module's arrays by instance: the states, the windows and the
// control that last had the focus.
extern std::vector<appservices::FormInstanceState>& gVtMtbmaState;
extern std::vector<std::unique_ptr<appservices::TemplateForm>>& gVoMtbmaForms;
extern std::vector<platform::forms::Control*>& gVoMtbmaFocusCtl;

void mtbma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
void mtbma_ms_OpenForm(const appservices::CallingContext& context);
void mtbma_ms_DataToScreen(int n);
void mtbma_ms_ScreenToData(int n);
void mtbma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);
void mtbma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);
// The function buttons of a window of kind 0 (the form) or 1 (its
// documentation window), and the function of the button pressed.
void mtbma_ms_EnableFuncButtons(platform::forms::Form& form, int n, int kind);
void mtbma_ms_DoFunction(int n, int kind);
// A read of the form, by form kind: for a documentation window (kind
// 1, n its window) its lines go into its calling instance's DATA first and
// are shown again after a successful read.
void mtbma_ms_CallGetRecord(const std::string& read_mode, int n, const std::string& related, int kind);

// The documentation windows of the form.
DocWindows& mtbm1();
// Its windows, their states, last fields and SAVE buffers.
extern std::vector<std::unique_ptr<DocWindow>>& gVoMtbm1Forms;
extern std::vector<DocWindowState>& gVtMtbm1State;
extern std::vector<platform::forms::Control*>& gVoMtbm1FocusCtl;
extern std::vector<std::string>& gVsMtbm1Save;
void ResetDocWindows();
void mtbma_ms_OpenFormM1(int caller_index, const std::string& caller_caption, platform::forms::Form* caller_form);
void mtbma_ms_DataToScreenM1(int w, int c);
void mtbma_ms_ScreenToDataM1(int w, int c);
std::string mtbma_ms_GetBufferValueM1(const std::string& buffer, const std::string& table, const std::string& column,
                                      int w);
std::string mtbma_ms_SetBufferValueM1(const std::string& buffer, const std::string& table, const std::string& column,
                                      int w, const std::string& value);

}  // namespace mtab
