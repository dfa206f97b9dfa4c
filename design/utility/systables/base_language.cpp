#include "design/utility/systables/base_language.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/maintenance_form.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/record_buffer.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace systables {

namespace forms = platform::forms;
using appservices::kIoSuccess;

namespace {

constexpr const char* kTable = "qvd_system_lang";
constexpr const char* kSystemKey = "SYSTEM         ";

appservices::RecordBuffers& Buffers() {
  static appservices::RecordBuffers buffers;
  return buffers;
}

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

std::unique_ptr<BaseLanguageForm>& Window() {
  static std::unique_ptr<BaseLanguageForm> window;
  return window;
}

void Refuse(const std::string& message) {
  forms::MsgBox(message, forms::vbExclamation, design::gVsAppTitle);
}

}  // namespace

BaseLanguageForm* melan_ub() {
  BaseLanguageForm* w = Window().get();
  return w && w->Loaded() ? w : nullptr;
}

std::string melan_us_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  if (n != 0) return appservices::kBufferAbsent;
  return Buffers().Get(buffer, table, column);
}

std::string melan_us_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  if (n != 0) return "N";
  return Buffers().Set(buffer, table, column, value);
}

void melan_us_PrepareBuffers() {
  const std::string empty =
      appservices::BuildRecordBuffer({{kTable, "system_key"}, {kTable, "base_language"}, {kTable, "latest_update"}});
  Buffers() = {empty, empty, empty, empty};
}

void melan_us_OpenForm(int, int) {
  melan_us_PrepareBuffers();
  try {
    Window() = std::make_unique<BaseLanguageForm>();
    Window()->Show(forms::vbModal);
  } catch (const forms::RuntimeError&) {
  }
}

void melan_us_DataToScreen(int n) {
  if (BaseLanguageForm* w = melan_ub()) {
    try {
      w->txtLocLang.SetText(melan_us_GetBufferValue("DATA", kTable, "base_language", n));
    } catch (...) {
    }
  }
}

void melan_us_ScreenToData(int) {
  // The one field is written only by the save; a read takes nothing from it.
}

void melan_us_CallGetRecord(const std::string& read_mode, int n, const std::string& related, int form_kind) {
  if (form_kind == 0) {
    melan_us_ScreenToData(n);
  } else {
    n = 0;
  }
  const int rc = appservices::CallDataProcedure("melan_uc_GetRecord",
                                                [&] { return melan_uc_GetRecord(read_mode, n, related); });
  if (rc != 0) return;
  const std::string& status = design::gVsIoStatus;
  if (status == "UNEXP_ERROR") {
    forms::Beep();
    Refuse("Unexpected error: " + status);
  } else if (status != kIoSuccess && read_mode != "READ_MATCH" && read_mode != "READ_RELATED") {
    forms::Beep();
    Refuse("No more records.");
  }
  if (status == kIoSuccess && appservices::gVsReadIntoCurr != "Y" && form_kind == 0) melan_us_DataToScreen(n);
}

int melan_uc_GetRecord(const std::string& read_mode, int n, const std::string&) {
  design::gVsIoStatus = kIoSuccess;
  if (read_mode != "READ_MATCH" && read_mode != "READ_FIRST" && read_mode != "READ_PREV" &&
      read_mode != "READ_NEXT" && read_mode != "READ_LAST")
    return Module().Commit("READ_MATCH");
  design::ResultArray r;
  const int rc = Module().Exec(read_mode,
                               "SELECT system_key, base_language, latest_update FROM qvd_system_lang WHERE system_key "
                               "= ? ORDER BY system_key ASC",
                               {kSystemKey}, r, 1);
  if (rc == 100) {
    design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
  } else if (rc != 0) {
    return Module().Fail(read_mode);
  } else if (appservices::gVsReadIntoCurr != "Y") {
    melan_us_SetBufferValue("DATA", kTable, "system_key", n, design::ResultColStr(r, "SYSTEM_KEY"));
    melan_us_SetBufferValue("DATA", kTable, "base_language", n, design::ResultColStr(r, "BASE_LANGUAGE"));
  } else {
    for (const char* c : {"system_key", "base_language", "latest_update"})
      melan_us_SetBufferValue("CURR", kTable, c, n, design::ResultColStr(r, platform::ToUpperAscii(c)));
  }
  return Module().Commit(read_mode);
}

int melan_uc_SaveRecord(const std::string& form_mode, int n) {
  design::gVsIoStatus = kIoSuccess;
  if (form_mode != "UPDATE") return Module().Commit("UPDATE");
  const std::string language = melan_us_GetBufferValue("CURR", kTable, "base_language", n);
  design::ResultArray r;
  const int rc = Module().Exec("UPDATE", "UPDATE qvd_system_lang SET base_language = ? WHERE system_key = ?",
                               {language, kSystemKey}, r);
  if (rc != 0 && rc != 100) return Module().Fail("UPDATE");
  // A design database without the system row has nothing to update: the
  // row is never inserted here, and a save that stores nothing fails. Not
  // every driver answers such an update with "no data", so the row is
  // looked for in the same transaction.
  const int found = rc == 100 ? 100
                              : Module().Exec("UPDATE_ROW", "SELECT system_key FROM qvd_system_lang WHERE system_key = ?",
                                              {kSystemKey}, r, 1);
  if (found == 100) {
    Module().Fail("UPDATE_ROW");
    design::gVsOdbcErrorText = "The design database has no row of qvd_system_lang for the base language.";
    return -1;
  }
  if (found != 0) return Module().Fail("UPDATE_ROW");
  return Module().Commit("UPDATE");
}

BaseLanguageForm::BaseLanguageForm() : Form("melan_ub") {
  Caption = "Local Language";
  BorderStyle = 1;
  MinButton = false;
  MaxButton = false;
  KeyPreview = false;
  SetClientSize(3900, 1500);
  frame_new_project.Move(120, 60, 3660, 780);
  t_project_name.SetContainer(&frame_new_project);
  t_project_name.Caption = "Local Language:";
  t_project_name.Move(240, 300, 1500, 240);
  pan_local_language.SetContainer(&frame_new_project);
  pan_local_language.Move(1860, 240, 600, 330);
  txtLocLang.SetContainer(&pan_local_language);
  txtLocLang.BorderStyle = 0;  // the panel is its frame
  txtLocLang.Move(30, 30, 540, 270);
  txtLocLang.MaxLength = 3;
  cmdOK.Caption = "&OK";
  cmdOK.Default = true;
  cmdQuit.Caption = "&Cancel";
  cmdQuit.Cancel = true;
  cmdOK.Move(720, 990, 1140, 375);
  cmdQuit.Move(2040, 990, 1140, 375);
  txtLocLang.TabIndex = 0;
  cmdOK.TabIndex = 1;
  cmdQuit.TabIndex = 2;

  LoadEvent += [this] { appservices::CentreOnScreen(*this); };
  txtLocLang.GotFocus += [this] { ReadRow(); };
  appservices::KeepUpperCase(txtLocLang);
  cmdOK.Click += [this] { Save(); };
  cmdQuit.Click += [this] { Unload(); };
  KeyDown += [](int& key, int) {
    if (key != forms::vbKeyF1) return;
    appservices::glo_showHelpTopic("loc_langxxx");
    key = 0;
  };
}

void BaseLanguageForm::ReadRow() { melan_us_CallGetRecord("READ_MATCH", 0, "", 0); }

void BaseLanguageForm::Save() {
  const std::string typed = txtLocLang.Text();
  if (platform::Trim(typed).empty()) {
    Refuse("Must enter Local Language.");
    // The focus coming back reads the stored value again; with the focus
    // still in the text box (Enter) the read is done here.
    if (forms::ActiveControl() == &txtLocLang) {
      ReadRow();
    } else {
      try {
        txtLocLang.SetFocus();
      } catch (const forms::RuntimeError&) {
      }
    }
    return;
  }
  melan_us_SetBufferValue("CURR", kTable, "base_language", 0, typed);
  const int rc = appservices::CallDataProcedure("SaveRecord", [] { return melan_uc_SaveRecord("UPDATE", 0); });
  if (rc == 0 && design::gVsIoStatus == "UNEXP_ERROR") {
    forms::Beep();
    Refuse("Unexpected error: " + design::gVsIoStatus);
  }
  Unload();
}

}  // namespace systables
