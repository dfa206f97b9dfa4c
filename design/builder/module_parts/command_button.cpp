#include "design/builder/module_parts/command_button.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/find/finders.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace module_parts {

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::FieldRules;

namespace {

constexpr const char* kFunctions = "qvd_screen_functions";
constexpr const char* kExtsub = "qvd_screen_extsub";
constexpr const char* kGeneral = "qvd_screen_general";

// The columns of qvd_screen_functions in the order they are read.
const char* const kColumns[] = {"module_name",     "prog_func_nr", "function_text", "activate_code",
                                "validation_code", "module_or_panel", "description", "function_type",
                                "latest_update"};

std::vector<appservices::BufferKeySpec> Keys() {
  std::vector<appservices::BufferKeySpec> keys = {{"tmp", "module_name", "D"},
                                                  {"tmp", "build_block", "D"},
                                                  {"tmp", "OptionAlways", "DC"},
                                                  {"tmp", "OptionInsert", "DC"},
                                                  {"tmp", "OptionUpdate", "DC"}};
  for (const char* c : kColumns) keys.push_back({kFunctions, c, "DSCV"});
  keys.push_back({kExtsub, "comment_text", "DSV"});
  keys.push_back({kGeneral, "module_name", "DSV"});
  keys.push_back({kGeneral, "build_block", "D"});
  return keys;
}

CommandButtonForm& FormOf(int n) {
  return static_cast<CommandButtonForm&>(*cmdma_ms().mVoForms.at(static_cast<std::size_t>(n)));
}


}  // namespace

appservices::MaintenanceSupport& cmdma_ms() {
  static appservices::MaintenanceSupport* support = [] {
    auto* s = new appservices::MaintenanceSupport("cmdma_mB", Keys(),
                                                  [] { return std::make_unique<CommandButtonForm>(); });
    appservices::RegisterFindCaller("cmdma_mB", {cmdma_ms_DisableForm, cmdma_ms_ReturnFromFind});
    return s;
  }();
  return *support;
}

void cmdma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  cmdma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

std::string cmdma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return cmdma_ms().GetBufferValue(buffer, table, column, n);
}

std::string cmdma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return cmdma_ms().SetBufferValue(buffer, table, column, n, value);
}

void cmdma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (caller != "cmdma_mB") return;
  try {
    if (child == "confi_sB") find::confi_ss_SetBufferValue("DATA", "tsel", "module_name", child_n,
                                                            appservices::gVsCurrModule);
    FormOf(caller_n).SetEnabled(false);
  } catch (...) {
  }
}

void cmdma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (caller != "cmdma_mB") return;
  try {
    if (appservices::gVsFindOk != "N" && child == "confi_sB") {
      appservices::gVsFindReturned = "Y";
      cmdma_ms_SetBufferValue("DATA", kFunctions, "module_or_panel", caller_n,
                              find::confi_ss_GetBufferValue("CURR", kExtsub, "module_to_call", child_n));
      cmdma_ms_SetBufferValue("DATA", kExtsub, "comment_text", caller_n,
                              find::confi_ss_GetBufferValue("CURR", kExtsub, "comment_text", child_n));
    }
    FormOf(caller_n).BackFromFinder();
  } catch (...) {
  }
}

// ---- the window -------------------------------------------------------------

CommandButtonForm::CommandButtonForm() : TemplateForm("cmdma_mB", "Maintain Command Button", cmdma_ms()) {
  bas__prog_func_nr.SetContainer(&key_frame);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&bas__function_text, &bas__module_or_panel,
                                                                  &bas__description, &SR02_comment_text,
                                                                  &bas__validation_code, &optionactivate_code})
    c->SetContainer(&attr_frame);
  Func(1).SetContainer(&attr_frame);
  Func(1).Caption = "...";
  t_prog_func_nr.SetContainer(&key_frame);
  for (forms::Label* l : {&t_function_text, &t_module_or_panel, &t_description}) l->SetContainer(&attr_frame);
  t_prog_func_nr.Caption = "Command Button:";
  t_function_text.Caption = "Button Label:";
  t_module_or_panel.Caption = "Module to Activate:";
  t_description.Caption = "Description:";
  t_prog_func_nr.Move(120, 300, 1600, 240);
  bas__prog_func_nr.Move(1800, 240, 600, 315);
  t_function_text.Move(120, 300, 1600, 240);
  bas__function_text.Move(1800, 240, 2700, 300);
  // The rows of the attributes 330 twips apart: the connection's comment
  // under the description ends above the Activate frame that it reaches
  // into.
  t_module_or_panel.Move(120, 630, 1600, 240);
  bas__module_or_panel.Move(1800, 570, 2000, 300);
  Func(1).Move(3840, 570, 330, 300);
  t_description.Move(120, 960, 1600, 240);
  bas__description.Move(1800, 900, 3600, 300);
  SR02_comment_text.Move(1800, 1230, 3600, 300);
  bas__validation_code.Move(1800, 1740, 2000, 255);
  optionactivate_code.Move(4200, 1560, 2700, 780);
  int top = 180;
  for (forms::OptionButton* o : {&OptionAlways, &OptionInsert, &OptionUpdate}) {
    o->Move(120, top, 2400, 190);
    top += 195;
  }
  for (forms::OptionButton* o : {&OptionAlways, &OptionInsert, &OptionUpdate}) o->SetContainer(&optionactivate_code);
  optionactivate_code.Caption = "Activate";
  OptionAlways.Caption = "Always";
  OptionInsert.Caption = "During Insert";
  OptionUpdate.Caption = "During Update";
  bas__validation_code.Caption = "Check Before Call";
  bas__function_text.MaxLength = 18;
  bas__module_or_panel.MaxLength = 15;
  bas__description.MaxLength = 25;
  SR02_comment_text.Locked = true;
  SR02_comment_text.TabStop = false;
  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__prog_func_nr, &bas__function_text, &bas__module_or_panel, &Func(1), &bas__description,
           &bas__validation_code, &OptionAlways, &OptionInsert, &OptionUpdate, &com_first, &com_prev, &com_next,
           &com_last, &com_save, &com_delete, &com_close, &com_helpF1})
    c->TabIndex = tab++;

  FieldRules key;
  key.control = &bas__prog_func_nr;
  key.help_label = "Command Button";
  key.help[0] = "Command button number, 1-8.";
  key.key_field = true;
  key.check = [this] { return CheckKey(); };
  key.valid = {kFunctions, "prog_func_nr"};
  key.refocus_on_fail = true;
  AddField(key);

  FieldRules label;
  label.control = &bas__function_text;
  label.help_label = "Button Label";
  label.help[0] = "Command button caption.";
  label.func_flags = "YNNNNNNN";
  label.check = [this] { return CheckLabel(); };
  label.valid = {kFunctions, "function_text"};
  AddField(label);

  FieldRules module;
  module.control = &bas__module_or_panel;
  module.help_label = "Module to Activate";
  module.help[0] = "Design Module to activate.";
  module.help[1] = "Only modules connected with 'Connections' can be used.";
  module.func_flags = "YNNNNNNN";
  module.lookup_table = kExtsub;
  module.check = [this] { return CheckModule(); };
  module.valid = {kFunctions, "module_or_panel"};
  module.refocus_on_fail = true;
  AddField(module);

  FieldRules description;
  description.control = &bas__description;
  description.help_label = "Description";
  description.help[0] = "Description of the command button.";
  description.func_flags = "YNNNNNNN";
  AddField(description);

  FieldRules validation;
  validation.control = &bas__validation_code;
  validation.help_label = "Check Before Call";
  validation.help[0] =
      "When the command button is pressed by the end user, field validation can be performed prior to calling "
      "the connected module.";
  validation.help[2] = "Checked = the field value will be validated before activation of the connected module.";
  validation.func_flags = "YNNNNNNN";
  AddField(validation);

  for (forms::OptionButton* o : {&OptionAlways, &OptionInsert, &OptionUpdate}) {
    FieldRules option;
    option.control = o;
    option.help_label = "Activate";
    option.help[0] = "When should this command button be enabled.";
    option.help[2] = "'Always' =  both in insert and update mode.";
    option.help[3] = "'During Insert' = only in insert mode.";
    option.help[4] = "'During Update' = only in update mode.";
    option.empties_pending = false;
    option.func_flags = "YNNNNNNN";
    AddField(option);
  }

  bas__prog_func_nr.KeyPress += [this](int& key) {
    appservices::bldrCodeComboKeyPress(key, "12345678", 1, bas__prog_func_nr);
  };
  bas__module_or_panel.Change += [this] {
    const int caret = bas__module_or_panel.SelStart();
    const std::string upper = platform::ToUpperText(bas__module_or_panel.Text());
    if (upper != bas__module_or_panel.Text()) {
      bas__module_or_panel.SetText(upper);
      bas__module_or_panel.SetSelStart(caret);
    }
  };
  LoadEvent += [this] {
    if (Tag.empty()) return;  // a window that opened another instance and goes
    bas__prog_func_nr.Clear();
    for (int i = 1; i <= 8; ++i) bas__prog_func_nr.AddItem(std::to_string(i));
    bas__prog_func_nr.SetText("");
    Set("DATA", "tmp", "module_name", appservices::gVsCurrModule);
    Set("DATA", "tmp", "build_block", appservices::gVsCurrBuildBlock);
    const std::string& opener = appservices::gVsOpenerName;
    if (opener.rfind("DM_DETAILS", 0) == 0) {
      Set("DATA", kFunctions, "module_name", appservices::gVsCurrModule);
      const std::string part = appservices::OpenerKey(opener);
      if (!platform::Trim(part).empty()) Set("DATA", kFunctions, "prog_func_nr", part);
    }
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
  };
}

void CommandButtonForm::ScreenToData() {
  auto flag = [](bool on) { return on ? std::string("-1") : std::string("0"); };
  // Each control on its own: one that fails is skipped, the others still
  // go into DATA.
  auto each = [](const std::function<void()>& step) {
    try {
      step();
    } catch (...) {
    }
  };
  each([&] { Set("DATA", kFunctions, "prog_func_nr", bas__prog_func_nr.Text()); });
  each([&] { Set("DATA", kFunctions, "function_text", bas__function_text.Text()); });
  each([&] { Set("DATA", kFunctions, "module_or_panel", bas__module_or_panel.Text()); });
  each([&] { Set("DATA", kFunctions, "description", bas__description.Text()); });
  each([&] { Set("DATA", "tmp", "OptionAlways", flag(OptionAlways.Value())); });
  each([&] { Set("DATA", "tmp", "OptionInsert", flag(OptionInsert.Value())); });
  each([&] { Set("DATA", "tmp", "OptionUpdate", flag(OptionUpdate.Value())); });
  each([&] { Set("DATA", kFunctions, "validation_code", flag(bas__validation_code.Value() == 1)); });
  each([&] { Set("DATA", kExtsub, "comment_text", SR02_comment_text.Text()); });
}

void CommandButtonForm::DataToScreen() {
  auto each = [](const std::function<void()>& step) {
    try {
      step();
    } catch (...) {
    }
  };
  auto option = [&](forms::OptionButton& o, const std::string& v) {
    each([&] {
      if (v == "-1") o.SetValue(true);
      if (v == "0") o.SetValue(false);
    });
  };
  each([&] { bas__prog_func_nr.SetText(Get("DATA", kFunctions, "prog_func_nr")); });
  each([&] { bas__function_text.SetText(Get("DATA", kFunctions, "function_text")); });
  each([&] { bas__module_or_panel.SetText(Get("DATA", kFunctions, "module_or_panel")); });
  each([&] { bas__description.SetText(Get("DATA", kFunctions, "description")); });
  option(OptionAlways, Get("DATA", "tmp", "OptionAlways"));
  option(OptionInsert, Get("DATA", "tmp", "OptionInsert"));
  option(OptionUpdate, Get("DATA", "tmp", "OptionUpdate"));
  each([&] {
    const std::string v = Get("DATA", kFunctions, "validation_code");
    if (v == "-1") bas__validation_code.SetValue(1);
    if (v == "0") bas__validation_code.SetValue(0);
  });
  each([&] { SR02_comment_text.SetText(Get("DATA", kExtsub, "comment_text")); });
}

void CommandButtonForm::TranslateAfterRead() {
  const std::string buffer = appservices::gVsReadIntoCurr == "Y" ? "CURR" : "DATA";
  Set(buffer, kFunctions, "validation_code", Get(buffer, kFunctions, "validation_code") == "Y" ? "-1" : "0");
  for (const char* o : {"OptionAlways", "OptionInsert", "OptionUpdate"}) Set(buffer, "tmp", o, "0");
  const std::string code = Get(buffer, kFunctions, "activate_code");
  if (code == " " || code.empty()) Set(buffer, "tmp", "OptionAlways", "-1");
  if (code == "I") Set(buffer, "tmp", "OptionInsert", "-1");
  if (code == "U") Set(buffer, "tmp", "OptionUpdate", "-1");
}

int CommandButtonForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return cmdma_mc_GetRecord(read_mode, N(), related);
}

void CommandButtonForm::OpenFinder(int n) {
  if (n == 1) find::confi_ss_OpenForm("cmdma_mB", N(), Caption, this);
}

void CommandButtonForm::CheckBoxToCode() {
  Set("DATA", kFunctions, "validation_code", Get("DATA", kFunctions, "validation_code") == "-1" ? "Y" : "N");
}

void CommandButtonForm::OptionsToCode() {
  if (Get("DATA", "tmp", "OptionAlways") == "-1") {
    Set("DATA", kFunctions, "activate_code", " ");
  } else if (Get("DATA", "tmp", "OptionInsert") == "-1") {
    Set("DATA", kFunctions, "activate_code", "I");
  } else if (Get("DATA", "tmp", "OptionUpdate") == "-1") {
    Set("DATA", kFunctions, "activate_code", "U");
  }
}

std::vector<BufferKey> CommandButtonForm::MaintainedColumns() const {
  return {{kFunctions, "function_text"},
          {kFunctions, "module_or_panel"},
          {kFunctions, "description"},
          {kFunctions, "activate_code"},
          {kFunctions, "validation_code"}};
}

std::vector<BufferKey> CommandButtonForm::SaveCopyColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : kColumns) out.emplace_back(kFunctions, c);
  out.emplace_back(kExtsub, "comment_text");
  out.emplace_back(kGeneral, "module_name");
  return out;
}

std::vector<BufferKey> CommandButtonForm::ChangedByOtherColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : kColumns) out.emplace_back(kFunctions, c);
  return out;
}

void CommandButtonForm::ClearData() {
  for (const char* c : kColumns) Set("DATA", kFunctions, c, "");
  Set("DATA", kFunctions, "validation_code", "0");
  Set("DATA", kExtsub, "comment_text", "");
  Set("DATA", kGeneral, "module_name", "");
  DataToScreen();
}

void CommandButtonForm::SetDefaults() {
  Set("DATA", kFunctions, "validation_code", "0");
  Set("VALID", kFunctions, "validation_code", "Y");
  Set("DATA", kFunctions, "latest_update", appservices::TodayYymmdd());
  Set("VALID", kFunctions, "latest_update", "Y");
  Set("DATA", kFunctions, "activate_code", " ");
  Set("DATA", "tmp", "OptionAlways", "-1");
  Set("DATA", "tmp", "OptionInsert", "0");
  Set("DATA", "tmp", "OptionUpdate", "0");
  DataToScreen();
}

void CommandButtonForm::KeepKey() { Set("SAVE", kFunctions, "prog_func_nr", bas__prog_func_nr.Text()); }

void CommandButtonForm::RestoreKey() { bas__prog_func_nr.SetText(Get("SAVE", kFunctions, "prog_func_nr")); }

bool CommandButtonForm::AcceptExisting() {
  const std::string block = Get("DATA", kGeneral, "build_block");
  for (const char* ok : {"M_TAB", "S_TAB", "M_CHA", "M_KEY"})
    if (block == ok) return true;
  const std::string module = Get("DATA", kFunctions, "module_or_panel");
  std::string message;
  if (!platform::Trim(block).empty()) {
    message = "Module " + module + ".\n\nThis Module is a " + block +
              " building block and is only used in the VT version of PRAVIK.";
  } else if (platform::Trim(Get("DATA", kFunctions, "function_type")) == "P") {
    message = "Panel " + module + ".\n\nThis is a panel and is only used in the VT version of PRAVIK.";
  } else {
    message = "Module " + module + ".\n\nThis is an unknown module and is only used in the VT version of PRAVIK.";
  }
  Refuse(message);
  try {
    bas__prog_func_nr.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
  return false;
}

void CommandButtonForm::MarkNewRecord() { Set("VALID", kFunctions, "function_text", "N"); }

bool CommandButtonForm::SaveChecks(const std::string& mode) {
  auto focus = [](forms::Control& c) {
    try {
      c.SetFocus();
    } catch (const forms::RuntimeError&) {
    }
  };
  if (mode == "UPDATE") {
    if (Get("DATA", kFunctions, "function_text").empty()) {
      Refuse("Button Label is Mandatory.");
      focus(bas__function_text);
      return false;
    }
    if (Get("DATA", kFunctions, "module_or_panel").empty()) {
      Refuse("Module to Activate is Mandatory.");
      focus(bas__module_or_panel);
      return false;
    }
    return true;
  }
  std::string ok = "Y";
  if (Get("VALID", kFunctions, "prog_func_nr") != "Y") ok = "N";
  if (Get("VALID", kFunctions, "function_text") != "Y") ok = "N1";
  if (Get("DATA", kFunctions, "function_text").empty()) ok = "C";
  if (Get("DATA", kFunctions, "module_or_panel").empty()) ok = "C1";
  if (ok == "Y") return true;
  if (ok == "N") {
    Refuse("Check all fields for valid input.");
    FocusBack();
  } else if (ok == "C1") {
    Refuse("Module to Activate is Mandatory.");
    focus(bas__module_or_panel);
  } else {
    Refuse("Button Label is Mandatory.");
    focus(bas__function_text);
  }
  return false;
}

void CommandButtonForm::CodesBeforeWrite() {
  CheckBoxToCode();
  OptionsToCode();
}

int CommandButtonForm::SaveRecordData(const std::string& mode) { return cmdma_mc_SaveRecord(mode, N()); }

int CommandButtonForm::DeleteRecordData() { return cmdma_mc_DeleteRecord(N()); }

void CommandButtonForm::RefreshManager() { project_manager::design_tviews().RefreshDMDetail("BUTTONS"); }

std::string CommandButtonForm::CheckKey() {
  const std::string& t = bas__prog_func_nr.Text();
  if (t.size() == 1 && t[0] >= '1' && t[0] <= '8') return "";
  return "Valid input 1-8.";
}

std::string CommandButtonForm::CheckLabel() {
  return platform::Trim(bas__function_text.Text()).empty() ? "Button Label is Mandatory." : "";
}

std::string CommandButtonForm::CheckModule() {
  const std::string& t = bas__module_or_panel.Text();
  if (t.empty() || t == appservices::gVsFieldValueAtFocus) return "";
  ScreenToData();
  CallGetRecord("READ_RELATED", kExtsub);
  return design::gVsIoStatus == appservices::kIoSuccess ? "" : "Module not connected.";
}

}  // namespace module_parts
