#include "design/builder/stab/stab_form.h"

#include <algorithm>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/stab/select_module_data.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"

namespace stab {

namespace forms = platform::forms;
using appservices::BufferKey;
using mtab::kGeneral;

namespace {

constexpr const char* kRelations = "qvd_libdef_relations";
constexpr int kWidth = 8715, kHeight = 3720;

}  // namespace

const mtab::FormFamily& StabFamily() {
  static const mtab::FormFamily family = {
      "stbma",
      "Maintain S TAB",
      ", (Maintain STAB)",
      "mnt_stab",
      "stab_doc",
      // The window has no Guide Me panel and no guide key.
      "",
      {"S_TAB"},
      "You have now defined the basic characteristics for a new STAB Design Module.\r\n"
      "In addition it is necessary to perform the following:\r\n"
      "\r\n"
      "1. Specify the columns to be included in the STAB grid.\r\n"
      "2. Define selection criteria in the 'Selection Criteria' screen.\r\n"
      "    These definitions will be used to:\r\n"
      "    - Include selection input fields in your STAB form.\r\n"
      "    - Limit the number of records read from the database (WHERE clause).\r\n"
      "\r\n"
      "You will now enter the 'Define Form' screen to perform the first action.\r\n"
      "When you close the 'Define Form' window you will enter the 'Selection Criteria' screen to perform the "
      "second action.\r\n"
      "Note that you must finish both screens with 'Save' and 'Close' before you can reference the new Design "
      "Module in other screens.",
      "NEW_STAB_MODULE",
      "Find Table",
      "Documentation...",
      SelectModuleColumns,
      {"pc_modal", "pc_buff_size"},
      {{"storage_code", "Y"}, {"modify_code", "Y"}, {"delete_code", "Y"}, {"pc_buff_size", "50"}},
      {"pc_buff_size", "pc_modal"},
      {"pc_modal"},
      // The short name's third line names the project's file kind when the
      // field is entered.
      {{"bas__pc_shortname", "Short Name", {"Short name for the Design Module.", "Used in client generated source files."}},
       {"bas__table_name",
        "Table Name",
        {"Name of Base Table used in the Design Module.", "Not modifiable.",
         "All columns used in the module must be accessable from the",
         "basetable (directly or indirectly through foreign key connections).", "", "Can be a DB table or a DB view.",
         ""}},
       {"bas__pc_buff_size",
        "Buffersize",
        {"Setup of the buffer size to be used when a 'page' of records is retrieved from the database."}},
       {"bas__pc_modal", "Modal Window", {"Checked = the window will be modal."}}},
      stbma_ms,
      stbm1,
      stbma_mc_GetRecord,
      stbma_mc_FindShortName,
      stbma_mc_SaveRecord,
      stbma_mc_DeleteRecord,
      stbma_mc_ChkDel,
      stbma_ms_OpenForm,
      stbma_ms_EnableFuncButtons,
      stbma_ms_DoFunction,
      stbma_ms_CallGetRecord};
  return family;
}

appservices::MaintenanceSupport& stbma_ms() {
  static appservices::MaintenanceSupport* support = mtab::NewDesignModuleSupport(
      StabFamily(), mtab::DesignModuleKeys({"pc_modal", "pc_buff_size"}, false), [] { return std::make_unique<StabForm>(); });
  return *support;
}

StabForm& stbma_mB(int n) { return static_cast<StabForm&>(*stbma_ms().mVoForms.at(static_cast<std::size_t>(n))); }

void stbma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  appservices::gVsSkipFieldCheck = "Y";
  stbma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

void stbma_ms_DataToScreen(int n) { stbma_mB(n).DataToScreen(); }
void stbma_ms_ScreenToData(int n) { stbma_mB(n).ScreenToData(); }
void stbma_ms_CallGetRecord(const std::string& read_mode, int n, const std::string& related, int kind) {
  mtab::DesignModuleCallGetRecord(StabFamily(), read_mode, n, related, kind);
}
void stbma_ms_EnableFuncButtons(forms::Form& form, int n, int kind) {
  mtab::DesignModuleEnableFuncButtons(StabFamily(), form, n, kind);
}
void stbma_ms_DoFunction(int n, int kind) { mtab::DesignModuleDoFunction(StabFamily(), n, kind); }

void stbma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  mtab::DesignModuleDisableForm(StabFamily(), child, child_n, caller, caller_n);
}

void stbma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  mtab::DesignModuleReturnFromFind(StabFamily(), child, child_n, caller, caller_n);
}

mtab::DocWindows& stbm1() {
  static mtab::DocWindows windows(StabFamily());
  return windows;
}

void stbma_ms_OpenFormM1(int caller_index, const std::string& caller_caption, forms::Form* caller_form) {
  mtab::DocOpenForm(stbm1(), caller_index, caller_caption, caller_form);
}
void stbma_ms_DataToScreenM1(int w, int c) { mtab::DocDataToScreen(stbm1(), w, c); }
void stbma_ms_ScreenToDataM1(int w, int c) { mtab::DocScreenToData(stbm1(), w, c); }
std::string stbma_ms_GetBufferValueM1(const std::string& buffer, const std::string& table, const std::string& column,
                                      int w) {
  return mtab::DocGetBufferValue(stbm1(), buffer, table, column, w);
}
std::string stbma_ms_SetBufferValueM1(const std::string& buffer, const std::string& table, const std::string& column,
                                      int w, const std::string& value) {
  return mtab::DocSetBufferValue(stbm1(), buffer, table, column, w, value);
}

// ---- the window -------------------------------------------------------------

StabForm::StabForm() : DesignModuleForm(StabFamily()) {
  key_frame.Move(30, 0, 8595, 690);
  attr_frame.Move(60, 690, 8580, 2475);
  pan_browse.Move(6990, 150, 1545, 465);
  int left = 45;
  for (forms::CommandButton* b : {&com_first, &com_prev, &com_next, &com_last}) {
    b->Move(left, 45, 375, 375);
    left += 360;
  }
  t_bas__module_name.Move(150, 300, 1300, 240);
  bas__module_name.Move(1515, 285, 2400, 210);
  // Label, then the field's left, top and width (each 300 high).
  struct Placed {
    forms::Label* label;
    int label_left, label_top;
    forms::TextBox* box;
    int left, top, width;
  };
  const Placed placed[] = {{&t_description, 150, 330, &bas__description, 1470, 270, 7005},
                           {&t_programmer_sign, 150, 660, &bas__programmer_sign, 1470, 600, 570},
                           {&t_programmer_date, 2160, 660, &bas__programmer_date, 3330, 600, 885},
                           {&t_pc_shortname, 4500, 660, &bas__pc_shortname, 5610, 600, 1215},
                           {&t_design_version, 6900, 660, &bas__design_version, 7650, 600, 825},
                           {&t_table_name, 150, 1020, &bas__table_name, 1470, 975, 3285},
                           {nullptr, 0, 0, &SR01_comment_text, 5460, 960, 3015},
                           {&t_screen_heading, 150, 1350, &bas__screen_heading, 1470, 1320, 6045},
                           {&t_program_name, 150, 1680, &bas__program_name, 1470, 1650, 4890}};
  // Each text box in a 3-D panel of its own, 300 high, the box inset by 45.
  auto in_panel = [this](forms::TextBox& box, int left, int top, int width) {
    auto panel = std::make_unique<forms::Panel3D>(this, "Pan_" + box.name());
    panel->SetContainer(box.container());
    panel->Move(left, top, width, 300);
    box.SetContainer(panel.get());
    box.Move(45, 45, width - 90, 210);
    box_panels_.push_back(std::move(panel));
  };
  in_panel(bas__module_name, 1470, 240, 2490);
  for (const Placed& p : placed) {
    // A label ends where its field begins.
    if (p.label) p.label->Move(p.label_left, p.label_top, std::min(1300, p.left - p.label_left), 240);
    in_panel(*p.box, p.left, p.top, p.width);
  }
  t_bas__max_page_sel.SetContainer(&attr_frame);
  t_bas__max_page_sel.Caption = "Buffersize:";
  t_bas__max_page_sel.Move(150, 2010, 1300, 240);
  Pan_bas__max_page_sel.SetContainer(&attr_frame);
  Pan_bas__max_page_sel.Move(1470, 1980, 615, 300);
  bas__pc_buff_size.SetContainer(&Pan_bas__max_page_sel);
  bas__pc_buff_size.Move(45, 45, 525, 210);
  bas__pc_buff_size.MaxLength = 3;
  bas__pc_modal.SetContainer(&attr_frame);
  bas__pc_modal.Caption = "Modal Window";
  bas__pc_modal.Move(2250, 1980, 1690, 330);
  Func(1).Move(4950, 960, 315, 315);
  // The Close, Save, Delete and Documentation row, or Documentation alone,
  // in one place below the attributes.
  pan_comm.SetVisible(false);
  pan_comm_2.Move(60, 3225, 7980, 465);
  pan_comm_1.Move(0, 3240, 8625, 465);
  int comm_left = 90;
  for (forms::CommandButton* b : {&com_close, &com_save, &com_delete}) {
    b->SetContainer(&pan_comm_2);
    b->Move(comm_left, 60, 1140, 375);
    comm_left += 1215;
  }
  com_delete.Caption = "De&lete";
  com_ext_1_alt.SetContainer(&pan_comm_2);
  com_ext_1_alt.Move(3780, 60, 1635, 375);
  // F1 opens the window's help anywhere: the row has no Help button.
  com_helpF1.SetContainer(&picture_hide_buttons);
  com_helpF1.SetVisible(false);
  com_helpF1.TabStop = false;
  com_ext_1.Move(120, 60, 1635, 375);
  // The hidden buttons' cover lies right of the client area.
  picture_hide_buttons.Move(8730, 240, 960, 4110);
  // The markers below the client area: 8715 by 3720, at 90, 570 of the main
  // window's client area or from a calling window's corner.
  shape_size_wh.Move(0, kHeight, kWidth, 240);
  shape_size_tl.Move(90, 4290, 1455, 240);
  shape_size_tl_called.Move(90, 4290, 1005, 240);
  for (forms::Shape* shape : {&shape_size_wh, &shape_size_tl, &shape_size_tl_called}) shape->SetVisible(false);

  appservices::FieldRules buffer = Rules(bas__pc_buff_size);
  buffer.check = [this] { return CheckBufferSize(); };
  buffer.valid = {kGeneral, "pc_buff_size"};
  buffer.refocus_on_fail = true;
  AddField(buffer);
  AddField(Rules(bas__pc_modal));
  for (forms::Control* c : std::initializer_list<forms::Control*>{&bas__pc_buff_size, &bas__pc_modal})
    c->GotFocus += [this] { State().LookupTable.clear(); };

  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__module_name, &bas__description, &bas__programmer_sign, &bas__programmer_date, &bas__pc_shortname,
           &bas__table_name, &Func(1), &bas__screen_heading, &bas__program_name, &bas__pc_buff_size,
           &bas__pc_modal, &com_first, &com_prev, &com_next, &com_last, &com_close, &com_save, &com_delete,
           &com_ext_1_alt, &com_ext_1})
    c->TabIndex = tab++;

  // Leaving a field through the look-up button runs the field's check.
  Func(1).MouseDown.Clear();

  LoadEvent += [this] {
    if (Tag.empty()) return;
    const bool buttons = appservices::gVsFormButtons == "Y";
    // The other row stays behind it: its buttons still take the focus that
    // the main window's commands move to them.
    (buttons ? pan_comm_2 : pan_comm_1).ZOrder(forms::vbBringToFront);
    pan_comm.SetVisible(false);
  };
}

std::vector<std::pair<forms::TextBox*, BufferKey>> StabForm::ExtraTextFields() {
  return {{&bas__pc_buff_size, {kGeneral, "pc_buff_size"}}};
}

std::vector<std::pair<forms::CheckBox*, std::string>> StabForm::CheckBoxes() { return {{&bas__pc_modal, "pc_modal"}}; }

std::string StabForm::CheckTableName() {
  const std::string text = bas__table_name.Text();
  if (platform::Trim(text).empty()) {
    SR01_comment_text.SetText("");
    return "";
  }
  if (text == appservices::gVsFieldValueAtFocus) return "";
  CallGetRecord("READ_RELATED", kRelations);
  if (design::gVsIoStatus == appservices::kIoSuccess) return "";
  return "Table Name " + Get("DATA", kGeneral, "table_name") +
         " does not exist in the database.\n\nEntered name must be a database table defined in the Dictionary.";
}

std::string StabForm::CheckBufferSize() {
  // Only a whole number can be stored as the page's buffer size.
  std::string number;
  const std::string text = bas__pc_buff_size.Text();
  if (!platform::Trim(text).empty() && mtab::WholeNumber(text, number)) return "";
  return "Invalid numeric data.";
}

bool StabForm::SaveChecks(const std::string& mode) {
  if (!DesignModuleForm::SaveChecks(mode)) return false;
  // The field's own check has run unless it was skipped.
  if (CheckBufferSize().empty()) return true;
  Refuse("Invalid numeric data.");
  TryFocus(bas__pc_buff_size);
  return false;
}

}  // namespace stab
