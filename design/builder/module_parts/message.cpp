#include "design/builder/module_parts/message.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace module_parts {

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::FieldRules;

namespace {

constexpr const char* kMessages = "qvd_screen_messages";
const char* const kColumns[] = {"module_name", "mess_nr", "message_text", "mess_type", "latest_update"};

std::vector<appservices::BufferKeySpec> Keys() {
  std::vector<appservices::BufferKeySpec> keys = {
      {"tmp", "module_name", "D"}, {"tmp", "build_block", "D"}, {"tmp", "edit_mode", "D"}};
  for (const char* c : kColumns) keys.push_back({kMessages, c, "DSCV"});
  return keys;
}

// A numeric text with at least two digits ("7" gives "07"); an empty text
// or one that is not a number stays as it is.
std::string TwoDigits(const std::string& t) {
  if (t.empty()) return t;
  for (char c : t)
    if (c < '0' || c > '9') return t;
  return t.size() == 1 ? "0" + t : t;
}

void UpperKeepingCaret(forms::TextBox& box) {
  const int caret = box.SelStart();
  const std::string upper = platform::ToUpperText(box.Text());
  if (upper != box.Text()) {
    box.SetText(upper);
    box.SetSelStart(caret);
  }
}

}  // namespace

appservices::MaintenanceSupport& msgms_ms() {
  static appservices::MaintenanceSupport* support = new appservices::MaintenanceSupport(
      "msgms_mB", Keys(), [] { return std::make_unique<MessageForm>(); });
  return *support;
}

void msgms_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  // Before the window shows: its first GotFocus makes the checks count again.
  appservices::gVsSkipFieldCheck = "Y";
  msgms_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

std::string msgms_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return msgms_ms().GetBufferValue(buffer, table, column, n);
}

std::string msgms_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return msgms_ms().SetBufferValue(buffer, table, column, n, value);
}

// ---- the window -------------------------------------------------------------

MessageForm::MessageForm() : TemplateForm("msgms_mB", "Maintain Message", msgms_ms()) {
  bas__mess_nr.SetContainer(&key_frame);
  t_mess_nr.SetContainer(&key_frame);
  for (forms::Control* c :
       std::initializer_list<forms::Control*>{&bas__mess_type, &bas__message_text, &t_mess_type, &t_message_text})
    c->SetContainer(&attr_frame);
  t_mess_nr.Caption = "Message Number:";
  t_mess_type.Caption = "Type:";
  t_message_text.Caption = "Text:";
  t_mess_nr.Move(120, 300, 1600, 240);
  bas__mess_nr.Move(1800, 240, 450, 300);
  t_mess_type.Move(120, 300, 1600, 240);
  bas__mess_type.Move(1800, 240, 300, 300);
  t_message_text.Move(120, 660, 1600, 240);
  bas__message_text.Move(1800, 600, 4800, 300);
  bas__mess_nr.MaxLength = 2;
  bas__mess_type.MaxLength = 1;
  bas__message_text.MaxLength = 40;
  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__mess_nr, &bas__mess_type, &bas__message_text, &com_first, &com_prev, &com_next, &com_last,
           &com_save, &com_delete, &com_close, &com_helpF1})
    c->TabIndex = tab++;

  FieldRules number;
  number.control = &bas__mess_nr;
  number.help_label = "Message Number";
  number.help[0] = "Message number, 01-89.";
  number.help[1] = "Messages to be used in the Design Module.";
  number.key_field = true;
  number.check = [this]() -> std::string {
    const std::string& t = bas__mess_nr.Text();
    const bool digits = !t.empty() && t.size() <= 2 && t.find_first_not_of("0123456789") == std::string::npos;
    if (digits && std::stoi(t) >= 1 && std::stoi(t) <= 98) return "";
    return "Valid input 01-98.";
  };
  number.valid = {kMessages, "mess_nr"};
  number.refocus_on_fail = true;
  AddField(number);

  FieldRules type;
  type.control = &bas__mess_type;
  type.help_label = "Type";
  type.help[0] = "Message type:";
  type.help[1] = " W = Warning";
  type.help[2] = " A = Acknowledgement";
  type.help[3] = " Q = Question";
  type.check = [this]() -> std::string {
    const std::string& t = bas__mess_type.Text();
    if (t.size() == 1 && std::string("WAQFTH").find(t[0]) != std::string::npos) return "";
    return "Valid input W, A, Q, F, T or H.";
  };
  type.valid = {kMessages, "mess_type"};
  type.refocus_on_fail = true;
  AddField(type);

  FieldRules text;
  text.control = &bas__message_text;
  text.help_label = "Text";
  text.help[0] = "Message text.";
  text.check = [this]() -> std::string {
    return platform::Trim(bas__message_text.Text()).empty() ? "Give Message Text." : "";
  };
  text.valid = {kMessages, "message_text"};
  text.refocus_on_fail = true;
  AddField(text);

  bas__mess_nr.KeyPress += [](int& key) { design::dict_keyDigitsOnly(key); };
  bas__mess_nr.Change += [this] { UpperKeepingCaret(bas__mess_nr); };
  bas__mess_type.Change += [this] { UpperKeepingCaret(bas__mess_type); };
  LoadEvent += [this] {
    if (Tag.empty()) return;
    auto& state = State();
    for (int i = 1; i <= 8; ++i) {
      state.FuncMode[static_cast<std::size_t>(i)] = "UNDEF";
      Func(i).SetVisible(false);
    }
    bas__mess_nr.SetText("");
    Set("DATA", "tmp", "module_name", appservices::gVsCurrModule);
    Set("DATA", "tmp", "build_block", appservices::gVsCurrBuildBlock);
    const std::string& opener = appservices::gVsOpenerName;
    if (opener.rfind("DM_DETAILS", 0) == 0) {
      Set("DATA", kMessages, "module_name", appservices::gVsCurrModule);
      const std::string part = appservices::OpenerKey(opener);
      if (!platform::Trim(part).empty()) Set("DATA", kMessages, "mess_nr", part);
    }
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
  };
}

void MessageForm::ScreenToData() {
  try {
    Set("DATA", kMessages, "mess_nr", TwoDigits(bas__mess_nr.Text()));
  } catch (...) {
  }
  try {
    Set("DATA", kMessages, "mess_type", bas__mess_type.Text());
  } catch (...) {
  }
  try {
    Set("DATA", kMessages, "message_text", bas__message_text.Text());
  } catch (...) {
  }
}

void MessageForm::DataToScreen() {
  try {
    bas__mess_nr.SetText(Get("DATA", kMessages, "mess_nr"));
  } catch (...) {
  }
  try {
    bas__mess_type.SetText(Get("DATA", kMessages, "mess_type"));
  } catch (...) {
  }
  try {
    bas__message_text.SetText(Get("DATA", kMessages, "message_text"));
  } catch (...) {
  }
}

int MessageForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return msgms_mc_GetRecord(read_mode, N(), related);
}

std::vector<BufferKey> MessageForm::MaintainedColumns() const {
  return {{kMessages, "mess_nr"}, {kMessages, "mess_type"}, {kMessages, "message_text"}};
}

// The undo keeps the number: a new message's SAVE holds none (see
// MarkNewRecord).
std::vector<BufferKey> MessageForm::UndoKeeps() const { return {{kMessages, "mess_nr"}}; }

std::vector<BufferKey> MessageForm::SaveCopyColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : kColumns) out.emplace_back(kMessages, c);
  return out;
}

std::vector<BufferKey> MessageForm::ChangedByOtherColumns() const {
  // A standard message on screen has no stored row of the module to compare.
  if (const_cast<MessageForm*>(this)->Get("DATA", "tmp", "edit_mode") != "UPDATE") return {};
  return SaveCopyColumns();
}

void MessageForm::ClearData() {
  for (const char* c : {"mess_nr", "message_text", "mess_type"}) Set("DATA", kMessages, c, "");
  Set("DATA", kMessages, "latest_update", "1858-11-17");
  DataToScreen();
}

void MessageForm::SetDefaults() {
  Set("DATA", kMessages, "mess_type", "W");
  Set("DATA", kMessages, "latest_update", appservices::TodayYymmdd());
  Set("VALID", kMessages, "mess_type", "Y");
  Set("VALID", kMessages, "latest_update", "Y");
  DataToScreen();
}

void MessageForm::KeepKey() { Set("SAVE", kMessages, "mess_nr", bas__mess_nr.Text()); }

void MessageForm::RestoreKey() { bas__mess_nr.SetText(TwoDigits(Get("SAVE", kMessages, "mess_nr"))); }

void MessageForm::MarkNewRecord() {
  // The cleared number goes to SAVE as it is, so that a new message always
  // counts as changed; the type is valid by its default, the text not yet.
  Set("VALID", kMessages, "message_text", "N");
}

bool MessageForm::SaveChecks(const std::string& mode) {
  if (mode != "INSERT") return true;
  // A message is stored under its number: one without a number is refused
  // like a field that never passed its check.
  const bool numbered = !platform::Trim(Get("DATA", kMessages, "mess_nr")).empty();
  for (const char* c : {"mess_nr", "mess_type", "message_text"})
    if (!numbered || Get("VALID", kMessages, c) != "Y") {
      Refuse("Check all fields for valid input");
      FocusBack();
      return false;
    }
  return true;
}

int MessageForm::SaveRecordData(const std::string& mode) { return msgms_mc_SaveRecord(mode, N()); }

int MessageForm::DeleteRecordData() {
  // A standard message has no row of the module: nothing to delete.
  if (Get("DATA", "tmp", "edit_mode") != "UPDATE") {
    design::gVsIoStatus = appservices::kIoSuccess;
    return 0;
  }
  return msgms_mc_DeleteRecord(N());
}

void MessageForm::RefreshManager() { project_manager::design_tviews().RefreshDMDetail("MESSAGES"); }

}  // namespace module_parts
