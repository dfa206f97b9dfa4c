// The attribute windows of one included column of the Define Form: the
// field attributes of a master-table form (frmam_uB: help title, field
// type, visibility, the form it sits on with that extended form's title and
// button label, the command buttons it uses) and the grid column title of a
// select-table module (frmas_uB), with their data (frmam_uo_, frmas_uo_).
#include <algorithm>
#include <cmath>
#include <string>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/two_list.h"
#include "design/builder/connections/define_form.h"
#include "design/builder/find/finders.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace connections {

namespace forms = platform::forms;
using appservices::kIoNotFound;
using appservices::kIoSuccess;

FieldAttributeState gVtFieldAttr;
ColumnTitleState gVtColumnTitle;
bool gVbAttrFormLoaded = false;

namespace {

constexpr const char* kMainPanel = "WOLK_PC_DBOX_BP";

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}
std::unique_ptr<FieldAttributeForm>& AttrWindow() {
  static std::unique_ptr<FieldAttributeForm> window;
  return window;
}
std::unique_ptr<ColumnTitleForm>& TitleWindow() {
  static std::unique_ptr<ColumnTitleForm> window;
  return window;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string Col(const design::ResultArray& r, const std::string& name) {
  return TrimRight(design::ResultColStr(r, name));
}
// A character value of the column's length; a whole number as an integer.
appservices::WriteValue Chr(const std::string& v, int len) { return appservices::CharValue(v, len); }
appservices::WriteValue Int(long v) { return appservices::TypedValue(design::IntegerParameter(v)); }

// A typed statement on the kind's own descriptor, every value bound.
using Values = std::vector<appservices::WriteValue>;
int Run(const std::string& kind, const std::string& sql, const Values& values, design::ResultArray& r) {
  return Module().ExecWrite(kind, sql, values, r);
}

long Whole(const std::string& text) {
  try {
    return std::lround(std::stod(platform::Trim(text)));
  } catch (...) {
    return 0;
  }
}

std::string PanelOf(int index) { return index == 0 ? kMainPanel : "WOLK_PC_DBOX_E" + std::to_string(index); }
int IndexOf(const std::string& panel) {
  const std::string p = platform::Trim(panel);
  if (p == kMainPanel) return 0;
  if (p.size() == 15 && p.compare(0, 14, "WOLK_PC_DBOX_E") == 0 && p[14] >= '1' && p[14] <= '8') return p[14] - '0';
  return -1;
}

template <typename Step>
void Try(Step step) {
  try {
    step();
  } catch (...) {
  }
}

// The small windows' shared commands: the hidden buttons, help and hints.
template <typename W>
void WireSmallWindow(W& w, const char* topic, const std::function<void()>& save) {
  // The image buttons of closing and of field help.
  w.com_close.Picture = forms::LoadPicture("close");
  w.com_help.Picture = forms::LoadPicture("help");
  w.comSave.Click += save;
  w.com_default.Click += save;
  w.comCancel.Click += [&w] { w.Unload(); };
  w.com_escape.Click += [&w] { w.Unload(); };
  w.com_close.Click += [&w] {
    appservices::gVsFindOk = "N";
    w.Unload();
  };
  w.com_show_calling_form.Click += [&w] { Try([&] { w.ZOrder(); }); };
  w.com_help.Click += [] { appservices::WOLK_ShowFieldHelp(); };
  const std::string help = topic;
  w.KeyDown += [help](int& key, int) {
    if (key == forms::vbKeyF1) {
      appservices::glo_showHelpTopic(help);
    }
  };
  w.MouseMove += [](int, int, forms::Twips, forms::Twips) {
    appservices::ShowStatusHint(" Define attributes for the selected row");
  };
  w.Activate += [] {
    appservices::gVsFindOk = "Y";
    appservices::gVsFieldCheck = "N";
    appservices::gVsSkipFieldCheck = "N";
    appservices::gVsPendingCommand.clear();
  };
  w.com_default.Caption = "DEF";
  w.com_default.Default = true;
  w.com_escape.Caption = "ESC";
  w.com_escape.Cancel = true;
  w.com_show_calling_form.Caption = "CF";
  for (forms::CommandButton* b : {&w.com_default, &w.com_escape, &w.com_show_calling_form}) {
    b->Move(9000, 0, 495, 375);
    b->TabStop = false;
  }
  w.comSave.Caption = "Save";
  w.comCancel.Caption = "&Cancel";
}

// The window's caption, size, selected row and title box.
template <typename W>
void LayOutSelectedRow(W& w, const char* title, int width, int height) {
  w.Caption = "Attributes";
  w.KeyPreview = true;
  w.SetClientSize(width, height);
  w.frmSelected.Caption = "Selected Row";
  w.frmSelected.Move(120, 60, 4500, 1000);
  for (forms::Panel3D* p : {&w.panTableName, &w.panColumnName}) p->SetContainer(&w.frmSelected);
  w.panTableName.Move(120, 240, 4200, 300);
  w.panColumnName.Move(120, 600, 4200, 300);
  w.txtTitle.Caption = title;
  w.txtTitle.Move(120, 1150, 2000, 240);
  w.panColTitle.Move(120, 1400, 2400, 360);
  w.txtHandbookHead.SetContainer(&w.panColTitle);
  w.txtHandbookHead.Move(30, 30, 2340, 300);
  w.txtHandbookHead.MaxLength = 15;
}

}  // namespace

// ---- the field attribute window ----------------------------------------------------------

FieldAttributeForm::FieldAttributeForm() : Form("frmam_uB") {
  LayOutSelectedRow(*this, "Help Text Title:", 7400, 5600);
  frmFieldType.Caption = "Field Type";
  frmFieldType.Move(4800, 60, 2400, 1300);
  optKeyField.Caption = "Key Field";
  optDisplayOnly.Caption = "Display Only";
  optInput.Caption = "Input";
  int top = 240;
  for (forms::OptionButton* o : {&optKeyField, &optDisplayOnly, &optInput}) {
    o->SetContainer(&frmFieldType);
    o->Move(120, top, 2000, 300);
    top += 330;
  }
  chkPcVisible.Caption = "Field Visible";
  chkPcVisible.Move(4800, 1450, 2000, 300);
  frmForms.Caption = "Forms";
  frmForms.Move(120, 1900, 3400, 3100);
  for (int i = 0; i <= 8; ++i) {
    forms::OptionButton& o = optForm.Load(i);
    o.SetContainer(&frmForms);
    o.Caption = i == 0 ? "Main Form" : "Extended Form " + std::to_string(i);
    o.Move(120, 240 + i * 300, 3000, 285);
  }
  for (int i = 0; i <= 8; ++i) optForm[i].Click += [this, i] { FormChosen(i); };
  lblExtFormTitle.Caption = "Extended Form Title:";
  lblExtFormTitle.Move(3700, 1900, 2000, 240);
  panExtFormTitle.Move(3700, 2150, 3500, 360);
  txtBorderLabel.SetContainer(&panExtFormTitle);
  txtBorderLabel.Move(30, 30, 3440, 300);
  lblExtBtnLbl.Caption = "Extended Button Label:";
  lblExtBtnLbl.Move(3700, 2600, 2000, 240);
  panExtBtnLbl.Move(3700, 2850, 3500, 360);
  txtDescription.SetContainer(&panExtBtnLbl);
  txtDescription.Move(30, 30, 3440, 300);
  frmComButtons.Caption = "Command Buttons";
  frmComButtons.Move(3700, 3300, 3500, 1700);
  for (int i = 0; i <= 7; ++i) {
    forms::CheckBox& c = chkComButton.Load(i);
    c.SetContainer(&frmComButtons);
    c.Caption = "Button " + std::to_string(i + 1);
    c.Move(120 + (i / 4) * 1700, 240 + (i % 4) * 300, 1500, 285);
    c.Click += [this, i] { ButtonTicked(i); };
  }
  cmdComButtons.Caption = "Find Command &Buttons...";
  cmdComButtons.Move(3700, 5050, 2400, 375);
  comSave.Move(120, 5100, 1140, 375);
  comCancel.Move(1335, 5100, 1140, 375);
  com_close.Move(2550, 5100, 375, 375);
  com_help.Move(3000, 5100, 375, 375);
  WireSmallWindow(*this, "frm_attr_mt", [this] { SaveAttributes(); });
  cmdComButtons.Click += [this] { find::cmdfi_ss_OpenForm("frmam_uB", 0, " ", this); };
  UnloadEvent += [this](bool& cancel) {
    if (cancel) return;
    appservices::gVsFieldCheck = "N";
    appservices::gVsSkipFieldCheck = "N";
    appservices::gVsPendingCommand.clear();
    ScreenToData();
    appservices::WOLK_DisablePopupMenus();
  };
}

void FieldAttributeForm::LoadAttributes(const std::string& caller, int caller_n) {
  FieldAttributeState& a = gVtFieldAttr;
  if (caller == "frmma_bB") frmma_bs_DisableForm("frmam_uB", 0, caller, caller_n);
  a.visibility_at_opening = a.visibility;
  if (a.visibility == "1") a.visibility = "-1";
  for (std::string& b : a.buttons) b = b == "Y" ? "-1" : "0";
  a.panel_at_opening = a.panel;
  const std::string panel = platform::Trim(a.panel);
  const bool extended = !panel.empty() && panel != kMainPanel;
  if (extended) frmam_uo_ReadPanel(0);
  if (!extended) {
    a.ext_title.clear();
    a.ext_button_label.clear();
  }
  txtBorderLabel.SetEnabled(extended);
  txtDescription.SetEnabled(extended);
  DataToScreen();
  gVbAttrFormLoaded = true;
}

void FieldAttributeForm::ScreenToData() {
  FieldAttributeState& a = gVtFieldAttr;
  Try([&] { a.help_title = txtHandbookHead.Text(); });
  Try([&] { a.ext_title = txtBorderLabel.Text(); });
  Try([&] { a.ext_button_label = txtDescription.Text(); });
  Try([&] { a.visibility = chkPcVisible.Value() == forms::vbChecked ? "1" : "0"; });
  for (int i = 0; i < 8; ++i)
    Try([&] { a.buttons[static_cast<std::size_t>(i)] = chkComButton[i].Value() == forms::vbChecked ? "Y" : "N"; });
  Try([&] {
    if (optInput.Value())
      a.field_type = "I";
    else if (optDisplayOnly.Value())
      a.field_type = "V";
    else if (optKeyField.Value())
      a.field_type = "K";
  });
  for (int i = 0; i <= 8; ++i)
    Try([&] {
      if (optForm[i].Value()) a.panel = PanelOf(i);
    });
}

void FieldAttributeForm::DataToScreen() {
  FieldAttributeState& a = gVtFieldAttr;
  Try([&] { panTableName.Caption = a.table; });
  Try([&] { panColumnName.Caption = a.column; });
  Try([&] { txtHandbookHead.SetText(a.help_title); });
  Try([&] { txtBorderLabel.SetText(a.ext_title); });
  Try([&] { txtDescription.SetText(a.ext_button_label); });
  Try([&] { chkPcVisible.SetValue(a.visibility == "-1" ? forms::vbChecked : forms::vbUnchecked); });
  for (int i = 0; i < 8; ++i)
    Try([&] {
      chkComButton[i].SetValue(a.buttons[static_cast<std::size_t>(i)] == "-1" ? forms::vbChecked : forms::vbUnchecked);
    });
  const std::string type = platform::Trim(a.field_type);
  Try([&] {
    if (type == "K") {
      optKeyField.SetValue(true);
      optDisplayOnly.SetEnabled(false);
      optInput.SetEnabled(false);
    } else if (type == "I") {
      optInput.SetValue(true);
      optKeyField.SetEnabled(false);
    } else if (type == "V") {
      optDisplayOnly.SetValue(true);
      optKeyField.SetEnabled(false);
    }
  });
  const int index = IndexOf(a.panel);
  if (index == 0) {
    Try([&] { optForm[0].SetValue(true); });
  } else if (index > 0) {
    if (type == "K") {
      // A key field stands on the main form only: it is moved there at once.
      Try([&] { optForm[0].SetValue(true); });
      SaveAttributes();
    } else {
      Try([&] { optForm[index].SetValue(true); });
    }
  }
}

void FieldAttributeForm::SaveAttributes() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  ScreenToData();
  FieldAttributeState& a = gVtFieldAttr;
  // An extended form's title and button label become captions.
  if (platform::Trim(a.panel) != kMainPanel &&
      !appservices::CaptionTextsAccepted({{&txtBorderLabel, "Extended Form Title", a.ext_title},
                                          {&txtDescription, "Extended Button Label", a.ext_button_label}})) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    return;
  }
  // A save that fails is told ("Call to ... failed" and the error text).
  auto save = [](const char* mode) {
    appservices::CallDataProcedure("frmam_uo_SaveAttributes", [mode] { return frmam_uo_SaveAttributes(mode, 0); }, "",
                                   {false, true});
  };
  if (platform::Trim(a.panel) != platform::Trim(a.panel_at_opening)) {
    save("INSERT");
    gVbAttrLayoutChanged = true;
  } else {
    save("UPDATE");
    if (a.visibility != a.visibility_at_opening)
      gVbAttrLayoutChanged = true;
    gVsAttrFieldType = a.field_type;
  }
  comCancel.Caption = "&Close";
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void FieldAttributeForm::FormChosen(int index) {
  FieldAttributeState& a = gVtFieldAttr;
  // Also while the window loads: a key field sent back to the main form
  // leaves no extended form's title open for editing.
  if (!optForm[index].Value()) return;
  a.panel = PanelOf(index);
  if (index > 0) {
    frmam_uo_ReadPanel(0);
    txtBorderLabel.SetEnabled(true);
    txtDescription.SetEnabled(true);
    txtBorderLabel.SetText(a.ext_title);
    txtDescription.SetText(a.ext_button_label);
  } else {
    txtBorderLabel.SetText("");
    txtDescription.SetText("");
    txtBorderLabel.SetEnabled(false);
    txtDescription.SetEnabled(false);
    a.ext_title.clear();
    a.ext_button_label.clear();
  }
}

void FieldAttributeForm::ButtonTicked(int index) {
  if (!gVbAttrFormLoaded || chkComButton[index].Value() != forms::vbChecked) return;
  FieldAttributeState& a = gVtFieldAttr;
  if (frmam_uo_ReadComButton(0, index + 1) != 0) {
    chkComButton[index].SetValue(forms::vbUnchecked);
    return;
  }
  const std::string block = platform::Trim(a.target_block);
  std::string reason;
  if (design::gVsIoStatus == kIoNotFound)
    reason = "The button is not defined for module " + appservices::gVsCurrModule + ".";
  else if (platform::Trim(a.button_type) == "P")
    reason = "The button is defined for panel " + a.button_target + " and is only used in the VT version of PRAVIK.";
  else if (block != "M_TAB" && block != "S_TAB" && block != "M_CHA" && block != "M_KEY")
    reason = "The button is defined for module " + a.button_target + ".\nThis module is a " + block +
             " building block and is only used in the VT version of PRAVIK.";
  if (reason.empty()) return;
  forms::Beep();
  forms::MsgBox("Can not use Command Button " + std::to_string(index + 1) + ".\n\n" + reason,
                forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
  chkComButton[index].SetValue(forms::vbUnchecked);
}

void frmam_us_OpenForm(const std::string& caller_name, int caller_index, const std::string& /*caption*/,
                       forms::Form* /*caller_form*/) {
  static const bool registered = [] {
    appservices::RegisterFindCaller("frmam_uB", {nullptr, frmam_us_ReturnFromFind});
    return true;
  }();
  (void)registered;
  appservices::gVsOpenerName = caller_name;
  appservices::gViOpenerIndx = caller_index;
  gVtFieldAttr = FieldAttributeState{};
  gVtFieldAttr.caller_name = caller_name;
  gVtFieldAttr.caller_instance = caller_index;
  auto& window = AttrWindow();
  window = std::make_unique<FieldAttributeForm>();
  FieldAttributeForm& f = *window;
  f.Tag = "0";
  gVbAttrFormLoaded = false;
  f.LoadAttributes(caller_name, caller_index);
  if (f.optKeyField.Value())
    for (int i = 1; i <= 8; ++i) f.optForm[i].SetEnabled(false);
  f.Show(forms::vbModal);
}

FieldAttributeForm* frmam_uB() { return AttrWindow().get(); }

void frmam_us_ReturnFromFind(const std::string& child, int child_n, const std::string& /*caller*/, int /*caller_n*/) {
  FieldAttributeForm* f = frmam_uB();
  if (!f) return;
  Try([&] {
    if (appservices::gVsFindOk != "N" && child == "cmdfi_sB") {
      const std::string n =
          platform::Trim(find::cmdfi_ss_GetBufferValue("CURR", "qvd_screen_functions", "prog_func_nr", child_n));
      if (!n.empty()) {
        const long button = Whole(n);
        if (button >= 1 && button <= 8) f->chkComButton[static_cast<int>(button) - 1].SetValue(forms::vbChecked);
      }
    }
  });
  Try([&] {
    f->SetEnabled(true);
    f->SetFocus();
  });
}

// ---- the grid column title window ---------------------------------------------------------

ColumnTitleForm::ColumnTitleForm() : Form("frmas_uB") {
  LayOutSelectedRow(*this, "Grid Column Title:", 4800, 2500);
  comSave.Move(120, 2000, 1140, 375);
  comCancel.Move(1335, 2000, 1140, 375);
  com_close.Move(3900, 2000, 375, 375);
  com_help.Move(4350, 2000, 375, 375);
  WireSmallWindow(*this, "frm_attr_st", [this] { SaveAttributes(); });
  UnloadEvent += [this](bool& cancel) {
    if (cancel) return;
    appservices::gVsFieldCheck = "N";
    appservices::gVsSkipFieldCheck = "N";
    appservices::gVsPendingCommand.clear();
    Try([&] { gVtColumnTitle.title = txtHandbookHead.Text(); });
    appservices::WOLK_DisablePopupMenus();
  };
}

void ColumnTitleForm::SaveAttributes() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  Try([&] { gVtColumnTitle.title = txtHandbookHead.Text(); });
  if (!appservices::CaptionTextsAccepted({{&txtHandbookHead, "Grid Column Title", gVtColumnTitle.title}})) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    return;
  }
  frmas_uo_SaveHandbookHead(0);
  comCancel.Caption = "&Close";
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void frmas_us_OpenForm(const std::string& caller_name, int caller_index, const std::string& /*caption*/,
                       forms::Form* /*caller_form*/) {
  appservices::gVsOpenerName = caller_name;
  appservices::gViOpenerIndx = caller_index;
  gVtColumnTitle = ColumnTitleState{};
  gVtColumnTitle.caller_name = caller_name;
  gVtColumnTitle.caller_instance = caller_index;
  auto& window = TitleWindow();
  window = std::make_unique<ColumnTitleForm>();
  ColumnTitleForm& f = *window;
  f.Tag = "0";
  if (caller_name == "frmma_bB") frmma_bs_DisableForm("frmas_uB", 0, caller_name, caller_index);
  Try([&] { f.panTableName.Caption = gVtColumnTitle.table; });
  Try([&] { f.panColumnName.Caption = gVtColumnTitle.column; });
  Try([&] { f.txtHandbookHead.SetText(gVtColumnTitle.title); });
  f.Show(forms::vbModal);
}

ColumnTitleForm* frmas_uB() { return TitleWindow().get(); }

// ---- data -----------------------------------------------------------------------------------

int frmam_uo_ReadComButton(int /*n*/, int button) {
  design::gVsIoStatus = kIoSuccess;
  FieldAttributeState& a = gVtFieldAttr;
  design::ResultArray r;
  const int rc = Module().Exec("READ_BUTTON",
                               "SELECT module_or_panel, function_type FROM qvd_screen_functions WHERE module_name = ? "
                               "AND prog_func_nr = ?",
                               {a.module, std::to_string(button)}, r, 1);
  if (rc != 0 && rc != 100) return Module().Fail("READ_BUTTON");
  if (rc == 0) {
    a.button_target = Col(r, "MODULE_OR_PANEL");
    a.button_type = Col(r, "FUNCTION_TYPE");
    // A called module that is gone leaves the status "NOT_FOUND      ", as
    // a button that does not exist does.
    if (platform::Trim(a.button_type) != "P" && frmam_uo_ReadBuildBlock(0) != 0) return -1;
  } else {
    design::gVsIoStatus = kIoNotFound;
  }
  return Module().Commit("READ_BUTTON");
}

int frmam_uo_ReadBuildBlock(int /*n*/) {
  FieldAttributeState& a = gVtFieldAttr;
  design::ResultArray r;
  const int rc = Module().Exec("READ_BUILD_BLOCK", "SELECT build_block FROM qvd_screen_general WHERE module_name = ?",
                               {a.button_target}, r, 1);
  if (rc != 0 && rc != 100) return Module().Fail("READ_BUILD_BLOCK");
  a.target_block = rc == 0 ? Col(r, "BUILD_BLOCK") : "";
  if (rc == 100) design::gVsIoStatus = kIoNotFound;
  return 0;
}

int frmam_uo_ReadPanel(int /*n*/) {
  design::gVsIoStatus = kIoSuccess;
  FieldAttributeState& a = gVtFieldAttr;
  design::ResultArray r;
  const int rc = Module().Exec("READ_PANEL",
                               "SELECT description, border_label FROM qvd_screen_panels WHERE module_name = ? AND "
                               "panel_name = ?",
                               {a.module, a.panel}, r, 1);
  if (rc != 0 && rc != 100) return Module().Fail("READ_PANEL");
  a.ext_title = rc == 0 ? Col(r, "BORDER_LABEL") : "";
  a.ext_button_label = rc == 0 ? Col(r, "DESCRIPTION") : "";
  if (rc == 100) design::gVsIoStatus = kIoNotFound;
  return Module().Commit("READ_PANEL");
}

int frmam_uo_SaveAttributes(const std::string& mode, int /*n*/) {
  design::gVsIoStatus = kIoSuccess;
  const FieldAttributeState& a = gVtFieldAttr;
  design::ResultArray r;
  Values flags;
  for (const std::string& b : a.buttons) flags.push_back(Chr(b, 1));
  if (mode == "UPDATE") {
    Values v = {Chr(a.help_title, 15), Chr(a.field_type, 1)};
    v.insert(v.end(), flags.begin(), flags.end());
    for (const appservices::WriteValue& x :
         {Int(Whole(a.visibility)), Chr(a.module, 15), Chr(a.panel, 15), Chr(a.table, 20), Chr(a.column, 15)})
      v.push_back(x);
    const int rc = Run("SAVE",
                       "UPDATE qvd_screen_fldpan SET handbook_head = ?, field_type = ?, prog_func_1 = ?, prog_func_2 = "
                       "?, prog_func_3 = ?, prog_func_4 = ?, prog_func_5 = ?, prog_func_6 = ?, prog_func_7 = ?, "
                       "prog_func_8 = ?, pc_visible = ? WHERE module_name = ? AND panel_name = ? AND table_name = ? "
                       "AND column_name = ?",
                       v, r);
    if (rc != 0 && rc != 100) return Module().Fail("SAVE");
  } else {
    // The field moves to another form: its row is read, deleted and
    // written again on the new panel.
    design::ResultArray stored;
    int rc = Module().Exec("SAVE_READ",
                           "SELECT * FROM qvd_screen_fldpan WHERE module_name = ? AND panel_name = ? AND table_name = "
                           "? AND column_name = ?",
                           {a.module, a.panel_at_opening, a.table, a.column}, stored, 1);
    if (rc != 0 && rc != 100) return Module().Fail("SAVE_READ");
    const bool found = rc == 0;
    auto text = [&](const char* name, int len) { return Chr(found ? Col(stored, name) : " ", len); };
    auto number = [&](const char* name) { return Int(found ? Whole(Col(stored, name)) : 0); };
    std::string row_value = found ? Col(stored, "VT_ROW") : " ";
    if (found && design::ResultColArr(stored, "VT_ROW").size() <= 1) row_value = Col(stored, "ROW");
    if (found) {
      rc = Run("SAVE_DELETE",
               "DELETE FROM qvd_screen_fldpan WHERE module_name = ? AND panel_name = ? AND table_name = ? AND "
               "column_name = ?",
               {Chr(a.module, 15), Chr(a.panel_at_opening, 15), Chr(a.table, 20), Chr(a.column, 15)}, r);
      if (rc != 0 && rc != 100) return Module().Fail("SAVE_DELETE");
    }
    Values v = {Chr(a.module, 15), Chr(a.panel, 15), Chr(a.table, 20), Chr(a.column, 15),
                Chr(row_value, 2), text("COLUMN_POSITION", 3), Chr(a.field_type, 1),
                number("SCREEN_GROUP"), text("REFRESH_CODE", 1)};
    v.insert(v.end(), flags.begin(), flags.end());
    for (const appservices::WriteValue& x :
         {number("INPUT_ORDER"), text("MODULE_TO_CALL", 15), text("FORMULA", 60), number("ROUNDING"),
          number("CHAR_INPUT"), number("DECIMALS"), text("RETURN_VALUE", 1), Chr(a.help_title, 15),
          text("RESULT_DEFAULT", 15), text("MODULE_DEF_VAL", 1), text("SUM_POINTER", 2), text("EXT_BEFORE", 1),
          text("EXT_AFTER", 1), text("FORMAT_CODE_OUT", 3), text("SELECT_TYPE", 2), text("FIELD_ATTRIBUTE", 10),
          text("FUNCTION_TEXT", 18), text("ACT_TYPE", 1), appservices::TypedValue(design::LatestUpdateParameter()),
          Int(0), Int(200), Int(Whole(a.visibility))})
      v.push_back(x);
    rc = Run("SAVE_INSERT", FldpanInsertSql(),
             v, r);
    if (rc != 0) return Module().Fail("SAVE_INSERT");
  }
  if (platform::Trim(a.panel) != kMainPanel) {
    const int rc = Run("SAVE_PANEL",
                       "UPDATE qvd_screen_panels SET description = ?, border_label = ? WHERE module_name = ? AND "
                       "panel_name = ?",
                       {Chr(a.ext_button_label, 30), Chr(a.ext_title, 30), Chr(a.module, 15), Chr(a.panel, 15)}, r);
    if (rc != 0 && rc != 100) return Module().Fail("SAVE_PANEL");
  }
  if (Module().Commit("SAVE") != 0) return -1;
  // Only a move that is stored makes the new panel the field's panel: after
  // a rollback the next save moves it again.
  gVtFieldAttr.panel_at_opening = a.panel;
  appservices::bldrMarkForCodeGen(a.module);
  return 0;
}

int frmas_uo_SaveHandbookHead(int /*n*/) {
  design::gVsIoStatus = kIoSuccess;
  const ColumnTitleState& t = gVtColumnTitle;
  design::ResultArray r;
  const int rc = Run("SAVE_TITLE",
                     "UPDATE qvd_screen_fldpan SET handbook_head = ? WHERE module_name = ? AND panel_name = ? AND "
                     "table_name = ? AND column_name = ?",
                     {Chr(t.title, 15), Chr(t.module, 15), Chr(t.panel, 15), Chr(t.table, 20), Chr(t.column, 15)}, r);
  if (rc != 0 && rc != 100) return Module().Fail("SAVE_TITLE");
  if (Module().Commit("SAVE_TITLE") != 0) return -1;
  appservices::bldrMarkForCodeGen(t.module);
  return 0;
}

}  // namespace connections
