// The master-table design-module form "Maintain M TAB" (mtbma_mB): one row
// of qvd_screen_general, a design module of building block M_TAB (M_CHA and
// M_KEY modules open in it too), with its documentation window
// "Documentation" (mtbma_m1). The window is the shared design-module form;
// this unit gives its family table, its own fields (the table operations)
// and its base-table check. The data module is design_module_data.h and
// mtab_data.cpp.
#pragma once

#include <string>
#include <vector>

#include "design/builder/mtab/design_module_form.h"

namespace mtab {

class MtabForm : public DesignModuleForm {
 public:
  MtabForm();

  platform::forms::Frame Frame3D1{this, "Frame3D1"};
  platform::forms::CheckBox bas__storage_code{this, "bas__storage_code"}, bas__modify_code{this, "bas__modify_code"},
      bas__delete_code{this, "bas__delete_code"};

 protected:
  std::vector<std::pair<platform::forms::CheckBox*, std::string>> CheckBoxes() override;
  std::vector<platform::forms::Control*> KeptOnUpdate() override { return {&bas__table_name}; }
  std::string UnexpectedReadError() const override { return "Unexpected error."; }
  bool CheckBoxTakesAnyNumber() const override { return true; }
  std::string CheckTableName() override;
  void AfterBrowse() override;
};

const FormFamily& MtabFamily();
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

// The documentation windows of the form.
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
