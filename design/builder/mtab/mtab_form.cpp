#include "design/builder/mtab/mtab_form.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/mtab/design_module_data.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"

namespace mtab {

namespace forms = platform::forms;
using appservices::BufferKey;

namespace {

constexpr const char* kRelations = "qvd_libdef_relations";

}  // namespace

const FormFamily& MtabFamily() {
  static const FormFamily family = {
      "mtbma",
      "Maintain M TAB",
      ", (Maintain MTAB)",
      "mnt_mtab",
      "mtab_doc",
      // The window has no Guide Me panel and no guide key.
      "",
      {"M_TAB", "M_CHA", "M_KEY"},
      "You have now defined the basic characteristics for a new MTAB Design Module.\r\n"
      "In addition it is necessary to specify the columns to be included in your MTAB form.\r\n"
      "For this purpose, you will now enter the 'Define Form' screen.\r\n"
      "Note that you must finish the 'Define Form' screen with 'Save' and 'Close' before you can reference the "
      "new Design Module in other screens.",
      "NEW_MTAB_MODULE",
      "Find Table...",
      "Documentation...",
      ModuleColumns,
      {"storage_code", "modify_code", "delete_code"},
      {{"storage_code", "-1"}, {"modify_code", "-1"}, {"delete_code", "-1"}},
      {"storage_code", "modify_code", "delete_code"},
      {"storage_code", "modify_code", "delete_code"},
      {{"bas__pc_shortname",
        "Short Name",
        {"Short name for the Design Module.", "Used in the generated client source files.",
         "This name is used in the project VBP file for source file references."}},
       {"bas__table_name",
        "Table Name",
        {"Name of Base Table used in the Design Module.", "Not modifiable.",
         "All columns used in the module must be accessable from the",
         "basetable (directly or indirectly through foreign key connections).", "",
         "Can be a DB table or a single-table DB view."}},
       {"bas__storage_code", "Table Operations, Insert", {"Checked = allow insert of records."}},
       {"bas__modify_code", "Table Operations, Update", {"Checked = allow update of records."}},
       {"bas__delete_code", "Table Operations, Delete", {"Checked = allow delete of records."}}},
      mtbma_ms,
      mtbm1,
      mtbma_mc_GetRecord,
      mtbma_mc_GetModuleByShortName,
      mtbma_mc_SaveRecord,
      mtbma_mc_DeleteRecord,
      mtbma_mc_ChkDel,
      mtbma_ms_OpenForm,
      mtbma_ms_EnableFuncButtons,
      mtbma_ms_DoFunction,
      mtbma_ms_CallGetRecord};
  return family;
}

appservices::MaintenanceSupport& mtbma_ms() {
  static appservices::MaintenanceSupport* support =
      NewDesignModuleSupport(MtabFamily(), DesignModuleKeys(), [] { return std::make_unique<MtabForm>(); });
  return *support;
}

std::vector<appservices::FormInstanceState>& gVtMtbmaState = mtbma_ms().mVtFormState;
std::vector<std::unique_ptr<appservices::TemplateForm>>& gVoMtbmaForms = mtbma_ms().mVoForms;
std::vector<forms::Control*>& gVoMtbmaFocusCtl = mtbma_ms().mVoLastFocus;

MtabForm& mtbma_mB(int n) { return static_cast<MtabForm&>(*mtbma_ms().mVoForms.at(static_cast<std::size_t>(n))); }

void mtbma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  appservices::gVsSkipFieldCheck = "Y";
  mtbma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

void mtbma_ms_OpenForm(const appservices::CallingContext& context) {
  mtbma_ms_OpenForm(context.caller_name, context.caller_instance, context.context_word, context.caller_form);
}

void mtbma_ms_DataToScreen(int n) { mtbma_mB(n).DataToScreen(); }
void mtbma_ms_ScreenToData(int n) { mtbma_mB(n).ScreenToData(); }

void mtbma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  DesignModuleDisableForm(MtabFamily(), child, child_n, caller, caller_n);
}

void mtbma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  DesignModuleReturnFromFind(MtabFamily(), child, child_n, caller, caller_n);
}

void mtbma_ms_EnableFuncButtons(forms::Form& form, int n, int kind) {
  DesignModuleEnableFuncButtons(MtabFamily(), form, n, kind);
}

void mtbma_ms_DoFunction(int n, int kind) { DesignModuleDoFunction(MtabFamily(), n, kind); }

void mtbma_ms_CallGetRecord(const std::string& read_mode, int n, const std::string& related, int kind) {
  DesignModuleCallGetRecord(MtabFamily(), read_mode, n, related, kind);
}

DocWindows& mtbm1() {
  static DocWindows windows(MtabFamily());
  return windows;
}

std::vector<std::unique_ptr<DocWindow>>& gVoMtbm1Forms = mtbm1().forms;
std::vector<DocWindowState>& gVtMtbm1State = mtbm1().state;
std::vector<forms::Control*>& gVoMtbm1FocusCtl = mtbm1().focus;
std::vector<std::string>& gVsMtbm1Save = mtbm1().save;

void ResetDocWindows() { mtbm1().Reset(); }

void mtbma_ms_OpenFormM1(int caller_index, const std::string& caller_caption, forms::Form* caller_form) {
  DocOpenForm(mtbm1(), caller_index, caller_caption, caller_form);
}
void mtbma_ms_DataToScreenM1(int w, int c) { DocDataToScreen(mtbm1(), w, c); }
void mtbma_ms_ScreenToDataM1(int w, int c) { DocScreenToData(mtbm1(), w, c); }
std::string mtbma_ms_GetBufferValueM1(const std::string& buffer, const std::string& table, const std::string& column,
                                      int w) {
  return DocGetBufferValue(mtbm1(), buffer, table, column, w);
}
std::string mtbma_ms_SetBufferValueM1(const std::string& buffer, const std::string& table, const std::string& column,
                                      int w, const std::string& value) {
  return DocSetBufferValue(mtbm1(), buffer, table, column, w, value);
}

// ---- the window -------------------------------------------------------------

MtabForm::MtabForm() : DesignModuleForm(MtabFamily()) {
  t_bas__module_name.Move(120, 300, 1600, 240);
  bas__module_name.Move(1800, 240, 2000, 300);
  struct Placed {
    forms::Label* label;
    forms::TextBox* box;
    int width;
  };
  const Placed placed[] = {{&t_description, &bas__description, 4800},
                           {&t_programmer_sign, &bas__programmer_sign, 600},
                           {&t_programmer_date, &bas__programmer_date, 900},
                           {&t_pc_shortname, &bas__pc_shortname, 1100},
                           {&t_table_name, &bas__table_name, 2400},
                           {&t_screen_heading, &bas__screen_heading, 4800},
                           {&t_program_name, &bas__program_name, 3000}};
  int top = 240;
  for (const Placed& p : placed) {
    p.label->Move(120, top + 40, 1300, 240);
    p.box->Move(1440, top, p.width, 285);
    top += 300;
  }
  SR01_comment_text.Move(3960, 1440, 2600, 285);
  Func(1).Move(3870, 1440, 90, 285);
  t_design_version.Move(5100, 580, 700, 240);
  bas__design_version.Move(5850, 540, 700, 285);
  Frame3D1.SetContainer(&attr_frame);
  Frame3D1.Caption = "Table Operations";
  // Right of the short rows, above the table's row; wide enough for its
  // caption.
  Frame3D1.Move(2700, 555, 1800, 870);
  int check_top = 160;
  for (auto [box, caption] : {std::pair<forms::CheckBox*, const char*>{&bas__storage_code, "Insert"},
                              {&bas__modify_code, "Update"},
                              {&bas__delete_code, "Delete"}}) {
    box->SetContainer(&Frame3D1);
    box->Caption = caption;
    box->Move(120, check_top, 1200, 240);
    check_top += 230;
    AddField(Rules(*box));
    box->GotFocus += [this] { State().LookupTable.clear(); };
  }
  // The working area is 8700 by 4275: the key frame with the browse buttons
  // over its right end, the attributes, and the two rows of command buttons
  // in one place at the bottom, one in front of the other by the builder's
  // option. The markers and the hidden buttons lie outside the area.
  key_frame.Move(30, 30, 8595, 690);
  pan_browse.Move(6975, 180, 1545, 465);
  int browse_left = 45;
  for (forms::CommandButton* b : {&com_first, &com_prev, &com_next, &com_last}) {
    b->Move(browse_left, 45, 375, 375);
    browse_left += 360;
  }
  attr_frame.Move(45, 690, 8580, 2985);
  pan_comm.SetVisible(false);
  pan_comm_2.Move(0, 3690, 8745, 465);
  com_delete.Caption = "De&lete";
  int comm_left = 90;
  for (forms::CommandButton* b : {&com_close, &com_save, &com_delete}) {
    b->SetContainer(&pan_comm_2);
    b->Move(comm_left, 45, 1140, 375);
    comm_left += 1215;
  }
  com_ext_1_alt.SetContainer(&pan_comm_2);
  com_ext_1_alt.Move(3810, 45, 1785, 375);
  // F1 opens the window's help anywhere: the row has no Help button.
  com_helpF1.SetContainer(&picture_hide_buttons);
  com_helpF1.SetVisible(false);
  com_helpF1.TabStop = false;
  pan_comm_1.Move(0, 3735, 8745, 465);
  com_ext_1.Move(90, 30, 1785, 375);
  picture_hide_buttons.Move(8775, 45, 960, 4110);
  for (int i = 2; i <= 8; ++i) {
    forms::Control& ext = Numbered("com_ext_", i);
    ext.SetContainer(nullptr);
    ext.Move(90 + 480 * (i - 2), 4320, 450, 300);
    Func(i).Move(90 + 480 * (i - 2), 4680, 450, 300);
  }
  shape_size_wh.Move(0, 4275, 8700, 240);
  shape_size_tl.Move(90, 4560, 1455, 240);
  shape_size_tl_called.Move(90, 4560, 1005, 240);
  for (forms::Shape* shape : {&shape_size_wh, &shape_size_tl, &shape_size_tl_called}) shape->SetVisible(false);
  Frame3D1.MouseDown += [this](int button, int, forms::Twips, forms::Twips) {
    if (button != 2) return;
    appservices::gVsSkipFieldCheck = "Y";
    FuncButtonMenu();
  };
  // The base table picker: the mouse press empties the table name.
  Func(1).MouseDown += [this](int, int, forms::Twips, forms::Twips) {
    bas__table_name.SetText("");
    appservices::gVsSkipFieldCheck = "Y";
  };

  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__module_name, &bas__description, &bas__programmer_sign, &bas__programmer_date, &bas__pc_shortname,
           &bas__table_name, &Func(1), &bas__screen_heading, &bas__program_name, &bas__storage_code,
           &bas__modify_code, &bas__delete_code, &com_first, &com_prev, &com_next, &com_last, &com_close, &com_save,
           &com_delete, &com_ext_1_alt, &com_ext_1})
    c->TabIndex = tab++;

  LoadEvent += [this] {
    if (Tag.empty()) return;
    const bool buttons = appservices::gVsCommandButtonsMtab == "Y";
    (buttons ? pan_comm_2 : pan_comm_1).ZOrder(forms::vbBringToFront);
    pan_comm_1.SetVisible(true);
  };
}

std::vector<std::pair<forms::CheckBox*, std::string>> MtabForm::CheckBoxes() {
  return {{&bas__storage_code, "storage_code"}, {&bas__modify_code, "modify_code"}, {&bas__delete_code, "delete_code"}};
}

void MtabForm::AfterBrowse() {
  bas__table_name.SetEnabled(false);
  Func(1).SetEnabled(false);
  DesignModuleForm::AfterBrowse();
}

std::string MtabForm::CheckTableName() {
  if (platform::Trim(bas__table_name.Text()).empty()) {
    SR01_comment_text.SetText("");
    return "";
  }
  mtbma_ms_CallGetRecord("READ_RELATED", N(), kRelations, 0);
  const std::string table = Get("DATA", kGeneral, "table_name");
  const std::string key = platform::Trim(Get("DATA", "qvd_libdef_fields", "key_part_1"));
  if (design::gVsIoStatus != appservices::kIoSuccess || key.empty() || key == "0")
    return "Table Name " + table +
           " does not exist in the database or is not defined with a primary key.\n\nEntered name must be a database "
           "table or single-table view defined in the Dictionary with a primary key.";
  if (platform::Trim(Get("DATA", kRelations, "table_type")) == "V" &&
      platform::Trim(Get("DATA", "qvd_libdef_views", "single_table")) != "Y")
    return "Table Name " + table + " is a multi-table View.\nOnly single-table Views can be used as base table.";
  return "";
}

}  // namespace mtab
