// The Attributes window of a foreign key column (tfkat_ub): the existence
// check of the column (existing_record, target_table and error_message of
// its qvd_libdef_fields row), refused where the column has a validation
// rule or a combo box already.
#include <memory>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/record_buffer.h"
#include "design/builder/appservices/session.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/keys/fk_form.h"
#include "design/builder/keys/keys.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace keys {

namespace forms = platform::forms;

namespace {

const char* const kKeys[] = {"SrcTable", "TgtTable", "SelColumn", "ChkExist", "TargetTable",
                             "Validation", "LovCode", "ErrorMessage"};

struct AttributeState {
  appservices::RecordBuffers buffers;
  std::string caller_name;
  int caller_index = 0;
  std::unique_ptr<ColumnAttributes> window;
};

AttributeState& St() {
  static AttributeState state;
  return state;
}

std::string T(const char* key) { return platform::Trim(tfkat_us_GetBufferValue("DATA", "tmp", key, 0)); }
void SetT(const char* key, const std::string& value) { tfkat_us_SetBufferValue("DATA", "tmp", key, 0, value); }

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

const char* const kStatusText = " Define attributes for the selected row";

}  // namespace

ColumnAttributes::ColumnAttributes() : Form("tfkat_ub") {
  Caption = "Attributes";
  KeyPreview = true;
  SetClientSize(4320, 3390);
  frmSelected.Caption = "Selected Row";
  frmSelected.Move(120, 120, 4125, 1035);
  panTableName.SetContainer(&frmSelected);
  panTableName.Move(180, 300, 3075, 300);
  panColumnName.SetContainer(&frmSelected);
  panColumnName.Move(180, 630, 2490, 300);
  LblTargetTable.Caption = "Target Table:";
  LblTargetTable.Move(180, 1260, 1245, 225);
  panTargetTable.Move(180, 1500, 3075, 300);
  chkExist.Caption = "Existence Check";
  chkExist.Move(180, 1830, 1845, 405);
  lblErrorMessage.Caption = "Error Message:";
  lblErrorMessage.Move(180, 2310, 1335, 240);
  panErrorMessage.Move(180, 2520, 4065, 300);
  txtErrorMessage.SetContainer(&panErrorMessage);
  txtErrorMessage.Move(45, 45, 3975, 210);
  txtErrorMessage.MaxLength = 40;
  comCancel.Caption = "&Cancel";
  comCancel.Cancel = true;
  comCancel.Move(180, 2940, 1140, 375);
  comSave.Caption = "Save";
  comSave.Default = true;
  comSave.Move(1410, 2940, 1140, 375);
  com_helpF1.Caption = "He&lp";
  com_helpF1.Move(2655, 2940, 1140, 375);
  picture_hide_buttons.Move(5280, 0, 960, 3000);
  com_default.Caption = "DEF";
  com_show_calling_form.Caption = "CF";
  com_escape.Caption = "ESC";
  int top = 60;
  for (forms::CommandButton* b : {&com_default, &com_show_calling_form, &com_escape, &com_close, &com_help}) {
    b->SetContainer(&picture_hide_buttons);
    b->Move(60, top, 375, 375);
    b->TabStop = false;
    top += 420;
  }
  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{&chkExist, &txtErrorMessage, &comCancel, &comSave,
                                                                  &com_helpF1})
    c->TabIndex = tab++;

  LoadEvent += [this] { OnLoad(); };
  Activate += [] {
    appservices::gVsFindOk = "Y";
    appservices::gVsFieldCheck = "N";
    appservices::gVsSkipFieldCheck = "N";
    appservices::gVsPendingCommand.clear();
  };
  MouseMove += [](int, int, forms::Twips, forms::Twips) {
    if (design::StatusBarInfo() == kStatusText) return;
    appservices::WOLK_ResetStatusBar("ALL");
    design::SetStatusBarInfo(kStatusText);
  };
  appservices::WireHelpKeys(*this, com_helpF1, com_close, "fkey_attr_hlp");
  comSave.Click += [this] { Save(); };
  com_default.Click += [this] { Save(); };
  comCancel.Click += [this] { Unload(); };
  com_escape.Click += [this] { Unload(); };
  com_close.Click += [this] {
    appservices::gVsFindOk = "N";
    Unload();
  };
  com_help.Click += [] { appservices::WOLK_ShowFieldHelp(); };
  com_show_calling_form.Click += [this] {
    try {
      ZOrder();
    } catch (const forms::RuntimeError&) {
    }
  };
  UnloadEvent += [](bool&) {
    appservices::gVsFieldCheck = "N";
    appservices::gVsSkipFieldCheck = "N";
    appservices::gVsPendingCommand.clear();
    appservices::WOLK_DisablePopupMenus();
  };
}

void ColumnAttributes::OnLoad() {
  Tag = "0";
  const int caller = appservices::gViOpenerIndx;
  SetT("SrcTable", tfkma_ms_GetBufferValue("DATA", kUnityKeys, "source_table", caller));
  SetT("TgtTable", tfkma_ms_GetBufferValue("DATA", kUnityKeys, "target_table", caller));
  SetT("SelColumn", tfkma_ms_GetBufferValue("DATA", "tmp", "SelColumn", caller));
  if (tfkat_uo_GetChkExist(0) != 0) {
    forms::MsgBox("Call to tfkat_uo_GetChkExist failed\r\n" + appservices::WOLK_SrvErrorText(), forms::vbExclamation,
                  design::gVsAppTitle);
    design::gVsIoStatus = "UNEXP_ERROR";
    return;
  }
  if (design::gVsIoStatus == appservices::kIoNotFound) {
    forms::MsgBox("Column " + T("SelColumn") + " for table " + T("SrcTable") +
                      ".\n\nThe column is not defined in the database for this table.\nCheck the Dictionary part of "
                      "the Builder.",
                  forms::vbExclamation, design::gVsAppTitle);
    return;
  }
  tfkat_us_DataToScreen(0);
  if (!T("Validation").empty() || T("LovCode") != "N") txtErrorMessage.SetEnabled(false);
}

void ColumnAttributes::Save() {
  const bool ticked = chkExist.Value() == forms::vbChecked;
  const std::string column = T("SelColumn");
  const std::string refused = !T("Validation").empty() && ticked ? "a validation check"
                              : T("LovCode") != "N" && !T("LovCode").empty() && ticked ? "a Combo Box"
                                                                                         : "";
  if (!refused.empty()) {
    forms::Beep();
    forms::MsgBox("You can not define an existence check for column " + column + " because the column has " +
                      refused + " already defined.",
                  forms::vbExclamation, design::gVsAppTitle);
    chkExist.SetValue(forms::vbUnchecked);
    txtErrorMessage.SetText(platform::Trim(tfkat_us_GetBufferValue("SAVE", "tmp", "ErrorMessage", 0)));
    return;
  }
  const std::string target_now = tfkat_us_GetBufferValue("DATA", "tmp", "TargetTable", 0);
  if (tfkat_us_GetBufferValue("DATA", "tmp", "TgtTable", 0) != target_now && !platform::Trim(target_now).empty()) {
    forms::Beep();
    if (forms::MsgBox("Note that Column " + column +
                          " referes to a different Target Table.\n\nDo You want to override the old definition?",
                      forms::vbYesNo | forms::vbExclamation, design::gVsAppTitle) != forms::vbYes)
      return;
  }
  tfkat_us_Save(0);
}

// ---- support procedures ------------------------------------------------------------

ColumnAttributes* tfkat_ub() {
  ColumnAttributes* w = St().window.get();
  return w != nullptr && w->Loaded() ? w : nullptr;
}

void tfkat_us_OpenForm(const std::string& caller_name, int caller_index, const std::string& /*caller_caption*/,
                       forms::Form* /*caller_form*/) {
  appservices::gVsOpenerName = caller_name;
  appservices::gViOpenerIndx = caller_index;
  AttributeState& s = St();
  s.caller_name = caller_name;
  s.caller_index = caller_index;
  std::vector<appservices::BufferKey> keys;
  for (const char* k : kKeys) keys.emplace_back("tmp", k);
  s.buffers.data = appservices::BuildRecordBuffer(keys);
  s.buffers.save = appservices::BuildRecordBuffer({{"tmp", "ErrorMessage"}});
  s.buffers.curr.clear();
  s.buffers.valid.clear();
  s.window = std::make_unique<ColumnAttributes>();
  s.window->Show(forms::vbModal);
}

std::string tfkat_us_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  if (n != 0) return appservices::kBufferAbsent;
  return St().buffers.Get(buffer, table, column);
}

std::string tfkat_us_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  if (n != 0) return "N";
  return St().buffers.Set(buffer, table, column, value);
}

void tfkat_us_DataToScreen(int) {
  ColumnAttributes* w = St().window.get();
  if (w == nullptr) return;
  try {
    w->panTableName.Caption = T("SrcTable");
    w->panColumnName.Caption = T("SelColumn");
    w->panTargetTable.Caption = T("TargetTable");
    w->txtErrorMessage.SetText(T("ErrorMessage"));
    const std::string check = T("ChkExist");
    if (check == "Y") w->chkExist.SetValue(forms::vbChecked);
    if (check == "N") w->chkExist.SetValue(forms::vbUnchecked);
  } catch (const forms::RuntimeError&) {
  }
}

void tfkat_us_ScreenToData(int) {
  ColumnAttributes* w = St().window.get();
  if (w == nullptr) return;
  try {
    SetT("ChkExist", w->chkExist.Value() == forms::vbChecked ? "Y" : "N");
    SetT("ErrorMessage", platform::Trim(w->txtErrorMessage.Text()));
  } catch (const forms::RuntimeError&) {
  }
}

void tfkat_us_Save(int n) {
  ColumnAttributes* w = St().window.get();
  forms::Screen().SetMousePointer(forms::vbHourglass);
  tfkat_us_ScreenToData(n);
  const int rc = tfkat_uo_SaveChkExist(n);
  if (rc != 0) {
    forms::MsgBox("Call to tfkat_uo_SaveChkExist failed\r\n" + appservices::WOLK_SrvErrorText(),
                  forms::vbExclamation, design::gVsAppTitle);
  } else if (w != nullptr) {
    if (T("ChkExist") == "Y") {
      SetT("TargetTable", tfkat_us_GetBufferValue("DATA", "tmp", "TgtTable", 0));
      w->panTargetTable.Caption = T("TargetTable");
    } else {
      w->panTargetTable.Caption.clear();
    }
    w->comCancel.Caption = "&Close";
  }
  forms::Screen().SetMousePointer(forms::vbDefault);
}

// ---- data procedures -----------------------------------------------------------------

int tfkat_uo_GetChkExist(int) {
  design::gVsIoStatus = appservices::kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("GET_CHK",
                               "SELECT existing_record, target_table, validation, lov_code, error_message "
                               "FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ? "
                               "ORDER BY table_name, column_name",
                               {T("SrcTable"), T("SelColumn")}, r, 1);
  if (rc == 100) {
    design::gVsIoStatus = appservices::kIoNotFound;
  } else if (rc != 0) {
    return Module().Fail("GET_CHK");
  } else {
    const std::pair<const char*, const char*> columns[] = {{"ChkExist", "EXISTING_RECORD"},
                                                           {"TargetTable", "TARGET_TABLE"},
                                                           {"Validation", "VALIDATION"},
                                                           {"LovCode", "LOV_CODE"},
                                                           {"ErrorMessage", "ERROR_MESSAGE"}};
    for (auto [key, column] : columns) SetT(key, design::ResultColStr(r, column));
    tfkat_us_SetBufferValue("SAVE", "tmp", "ErrorMessage", 0, design::ResultColStr(r, "ERROR_MESSAGE"));
  }
  const std::string status = design::gVsIoStatus;
  if (Module().Commit("GET_CHK") != 0) return -1;
  design::gVsIoStatus = status;
  return 0;
}

int tfkat_uo_SaveChkExist(int) {
  design::gVsIoStatus = appservices::kIoSuccess;
  const bool check = T("ChkExist") == "Y";
  design::ResultArray r;
  const int rc = Module().Exec("SAVE_CHK",
                               "UPDATE qvd_libdef_fields SET existing_record = ?, error_message = ?, "
                               "target_table = ? WHERE table_name = ? AND column_name = ?",
                               {check ? "Y" : "N", T("ErrorMessage"), check ? T("TgtTable") : "", T("SrcTable"),
                                T("SelColumn")},
                               r);
  if (rc != 0 && rc != 100) return Module().Fail("SAVE_CHK");
  if (Module().Commit("SAVE_CHK") != 0) return -1;
  dictionary_manager::dict_tviews().MarkOLEServerChanged(platform::ToUpperAscii(T("SrcTable")));
  return 0;
}

}  // namespace keys
