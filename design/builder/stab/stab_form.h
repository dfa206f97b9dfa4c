// The select-table design-module form "Maintain S TAB" (stbma_mB): one row
// of qvd_screen_general of building block S_TAB, with its documentation
// window "Documentation" (stbma_m1). The window is the shared design-module
// form; this unit gives its family table, its own fields (the page's
// buffer size and the modal flag), their checks and its support module
// (stbma_ms_...). The data module is select_module_data.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "design/builder/mtab/design_module_form.h"

namespace stab {

class StabForm : public mtab::DesignModuleForm {
 public:
  StabForm();

  platform::forms::Label t_bas__max_page_sel{this, "t_bas__max_page_sel"};
  platform::forms::Panel3D Pan_bas__max_page_sel{this, "Pan_bas__max_page_sel"};
  platform::forms::TextBox bas__pc_buff_size{this, "bas__pc_buff_size"};
  platform::forms::CheckBox bas__pc_modal{this, "bas__pc_modal"};
  // The row of command buttons.
  platform::forms::Panel3D pan_comm_2{this, "pan_comm_2"};
  // The window's size and place markers.
  platform::forms::Shape shape_size_wh{this, "shape_size_wh"}, shape_size_tl{this, "shape_size_tl"},
      shape_size_tl_called{this, "shape_size_tl_called"};

  // The modal flag in DATA to its stored form ("-1" is "Y", "0" is "N").
  void ConvertModalFlag() { PreWrite(); }

 protected:
  std::vector<std::pair<platform::forms::TextBox*, appservices::BufferKey>> ExtraTextFields() override;
  std::vector<std::pair<platform::forms::CheckBox*, std::string>> CheckBoxes() override;
  std::vector<platform::forms::Control*> KeptOnUpdate() override { return {&bas__table_name, &bas__pc_modal}; }
  std::string CheckTableName() override;
  bool SaveChecks(const std::string& mode) override;
  const SizeMarkers* Markers() const override { return &markers_; }
  bool FuncButtonsFollowAttributeEntry() const override { return false; }
  bool DisplayFieldsLast() const override { return true; }
  bool RefusalKeepsFieldEntry() const override { return true; }

 private:
  // One size with the row of command buttons or without it.
  SizeMarkers markers_{&shape_size_wh, nullptr, &shape_size_tl, &shape_size_tl_called};
  std::string CheckBufferSize();
  // The 3-D panels round the other text boxes (Pan_ and the box's name).
  std::vector<std::unique_ptr<platform::forms::Panel3D>> box_panels_;
};

const mtab::FormFamily& StabFamily();
appservices::MaintenanceSupport& stbma_ms();
StabForm& stbma_mB(int n);

// Opens a window of the form for a caller; the Design menu's Properties
// item opens one for the current S_TAB module as "NAVIGATOR".
void stbma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       platform::forms::Form* caller_form);
void stbma_ms_DataToScreen(int n);
void stbma_ms_ScreenToData(int n);
// By form kind: 0 the window of instance n, 1 the documentation window n.
void stbma_ms_CallGetRecord(const std::string& read_mode, int n, const std::string& related, int kind);
void stbma_ms_EnableFuncButtons(platform::forms::Form& form, int n, int kind);
void stbma_ms_DoFunction(int n, int kind);
void stbma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n);
void stbma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n);

// The documentation windows of the form.
mtab::DocWindows& stbm1();
void stbma_ms_OpenFormM1(int caller_index, const std::string& caller_caption, platform::forms::Form* caller_form);
void stbma_ms_DataToScreenM1(int w, int c);
void stbma_ms_ScreenToDataM1(int w, int c);
std::string stbma_ms_GetBufferValueM1(const std::string& buffer, const std::string& table, const std::string& column,
                                      int w);
std::string stbma_ms_SetBufferValueM1(const std::string& buffer, const std::string& table, const std::string& column,
                                      int w, const std::string& value);

}  // namespace stab
