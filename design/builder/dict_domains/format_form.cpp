#include "design/builder/dict_domains/format_form.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/dict_domains/dict_forms.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"

namespace dict_domains {

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::FieldRules;

namespace {

constexpr const char* kFormat = "qvd_libdef_gl_format";
const char* const kColumns[] = {"format_code", "description", "format_string", "def_value",
                                "error_message", "char_format", "format_dfm", "text_field",
                                "line_wrap",     "nr_rows",     "latest_update"};

std::vector<appservices::BufferKeySpec> Keys() {
  std::vector<appservices::BufferKeySpec> keys;
  for (const char* c : kColumns) keys.push_back({kFormat, c, "DSCV"});
  return keys;
}

}  // namespace

appservices::MaintenanceSupport& fmtma_ms() {
  static appservices::MaintenanceSupport support("fmtma_mB", Keys(), [] { return std::make_unique<FormatForm>(); });
  return support;
}

void fmtma_ms_OpenForm(const appservices::CallingContext& context) {
  // The field that has the focus in the calling window is not checked when
  // the focus passes to the new window.
  appservices::gVsSkipFieldCheck = "Y";
  fmtma_ms().OpenForm(context.caller_name, context.caller_instance, context.context_word, context.caller_form);
}

int fmtma_ms_AddBufferSlot() { return AddDataSlot(fmtma_ms(), {{kFormat, "format_code"}}); }

std::string fmtma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return fmtma_ms().GetBufferValue(buffer, table, column, n);
}

std::string fmtma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return fmtma_ms().SetBufferValue(buffer, table, column, n, value);
}

FormatForm::FormatForm() : TemplateForm("fmtma_mB", "Maintain Format", fmtma_ms()) {
  struct Field {
    forms::Label& label;
    forms::TextBox& box;
    const char* caption;
    int max;
  };
  const Field fields[] = {{t_bas__format_code, bas__format_code, "Format Code:", 3},
                          {t_bas__description, bas__description, "Description:", 25},
                          {t_bas__format_string, bas__format_string, "Format String:", 20},
                          {t_bas__def_value, bas__def_value, "Default Value:", 18},
                          {t_bas__error_message, bas__error_message, "Error Message:", 40}};
  int top = 240, tab = 0;
  for (const Field& f : fields) {
    forms::Frame& area = &f.box == &bas__format_code ? key_frame : attr_frame;
    f.label.SetContainer(&area);
    f.box.SetContainer(&area);
    f.label.Caption = f.caption;
    f.box.MaxLength = f.max;
    f.label.Move(120, top + 60, 1600, 240);
    f.box.Move(1800, top, 120 * f.max + 240, 300);
    f.box.TabIndex = tab++;
    top = &f.box == &bas__format_code ? 240 : top + 360;
  }
  for (forms::Control* c : std::initializer_list<forms::Control*>{&com_first, &com_prev, &com_next, &com_last,
                                                                  &com_save, &com_delete, &com_close, &com_helpF1})
    c->TabIndex = tab++;
  KeepUpperCase(bas__format_code);
  KeepUpperCase(bas__format_string);
  // The client area is 8040 wide: the key frame leaves room on its right
  // for the browse buttons, the attributes end above the row of command
  // buttons at 2730, which is 465 high.
  key_frame.Move(60, 0, 6060, 720);
  com_guide.Move(4740, 240, 1200, 330);
  pan_browse.Move(6180, 150, 1800, 420);
  attr_frame.Move(60, 780, 7920, 1920);
  pan_comm.Move(60, 2730, 7920, 465);
  picture_hide_buttons.Move(8100, 45, 600, 420);
  shape_size_wh.Move(0, 2745, 8040, 240);
  shape_size_wh_alt.Move(0, 3240, 8040, 240);
  shape_size_tl.Move(60, 4200, 1455, 240);
  shape_size_tl_called.Move(60, 4200, 1005, 240);
  for (forms::Shape* s : {&shape_size_wh, &shape_size_wh_alt, &shape_size_tl, &shape_size_tl_called})
    s->SetVisible(false);
  for (int i = 1; i <= 8; ++i) Numbered("com_ext_", i).Caption = "EF" + std::to_string(i);

  FieldRules code;
  code.control = &bas__format_code;
  code.help_label = "Format Code";
  code.help[0] = "Name of format code. This name will be used when connecting";
  code.help[1] = "a format to a domain.";
  code.key_field = true;
  code.check = [this] {
    return platform::Trim(bas__format_code.Text()).empty() ? "Format Code is mandatory." : "";
  };
  code.valid = {kFormat, "format_code"};
  code.refocus_on_fail = true;
  AddField(code);

  FieldRules description;
  description.control = &bas__description;
  description.help_label = "Description";
  description.help[0] = "Brief description of the format.";
  description.check = [] { return std::string(); };
  description.valid = {kFormat, "description"};
  AddField(description);

  FieldRules picture;
  picture.control = &bas__format_string;
  picture.help_label = "Format String";
  picture.help = {"Format string. For date/time the following picture characters are used:", "",
                  "Year = YY or YYYY, month = NN (numbers) or MMM (alpha)",
                  "day  = DD, hour = GG, minute = II, second = SS.",
                  "Slash (/), hyphen (-) and space are allowed as separators.", "", ""};
  AddField(picture);
  bas__format_string.LostFocus += [this] { EnableErrorMessage(); };

  FieldRules value;
  value.control = &bas__def_value;
  value.help_label = "Default Value";
  value.help = {"Default value for the connected column, when new records are inserted.",
                "E.g. 15 if the column is numeric or 'ABC' if alphanumeric.",
                "If the first character is @, a value from another table's",
                "column is used as default. E.g. @CUSTOMER.CU_NAME.",
                "The other table must be related to the source table by a",
                "foreign key connection.",
                "TODAY means current date, for date columns."};
  AddField(value);

  FieldRules message;
  message.control = &bas__error_message;
  message.help_label = "Error Message";
  message.help[0] = "Error message to be displayed, if input value not correct.";
  message.help[1] =
      "This message is used as a default value when defining a table column if the column is connected to a "
      "domain using this format.";
  message.check = [this] { return CheckErrorMessage(); };
  message.valid = {kFormat, "error_message"};
  message.refocus_on_fail = true;
  AddField(message);

  LoadEvent += [this] {
    // The window has no function buttons: none is shown, not even the
    // first, which the frame shows for the windows that use it.
    for (int i = 1; i <= 8; ++i) Func(i).SetVisible(false);
    if (Tag.empty()) return;
    Icon = forms::LoadPicture(kDictionaryIcon);
    for (int i = 1; i <= 8; ++i) State().FuncMode[static_cast<std::size_t>(i)] = "UNDEF";
    const std::string key = NavigatorKey(State().CallerName);
    if (!key.empty()) Set("DATA", kFormat, "format_code", key);
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
    Refresh();
  };
}

void FormatForm::LayOutClientArea(bool buttons) {
  // Without the row the window ends 15 twips below the row's top edge: the
  // row is kept wholly below the client area instead of showing that sliver.
  pan_comm.Top = buttons ? 2730 : shape_size_wh.Top;
}

void FormatForm::ScreenToData() {
  Set("DATA", kFormat, "format_code", bas__format_code.Text());
  Set("DATA", kFormat, "description", bas__description.Text());
  Set("DATA", kFormat, "format_string", bas__format_string.Text());
  Set("DATA", kFormat, "def_value", bas__def_value.Text());
  Set("DATA", kFormat, "error_message", bas__error_message.Text());
}

void FormatForm::RefreshManager() { dictionary_manager::dict_tviews().RefreshTWDetail(RefreshMode()); }

void FormatForm::DataToScreen() {
  bas__format_code.SetText(Get("DATA", kFormat, "format_code"));
  bas__description.SetText(Get("DATA", kFormat, "description"));
  bas__format_string.SetText(Get("DATA", kFormat, "format_string"));
  bas__def_value.SetText(Get("DATA", kFormat, "def_value"));
  bas__error_message.SetText(Get("DATA", kFormat, "error_message"));
}

int FormatForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return fmtma_mc_GetRecord(read_mode, N(), related);
}

std::vector<BufferKey> FormatForm::MaintainedColumns() const {
  return {{kFormat, "description"}, {kFormat, "format_string"}, {kFormat, "def_value"}, {kFormat, "error_message"}};
}

std::vector<BufferKey> FormatForm::SaveCopyColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : kColumns) out.emplace_back(kFormat, c);
  return out;
}

std::vector<BufferKey> FormatForm::ChangedByOtherColumns() const { return SaveCopyColumns(); }

void FormatForm::ClearData() {
  for (const char* c : kColumns) Set("DATA", kFormat, c, "");
  Set("DATA", kFormat, "char_format", "0");
  Set("DATA", kFormat, "nr_rows", "0");
  DataToScreen();
}

void FormatForm::SetDefaults() {
  const std::pair<const char*, std::string> defaults[] = {
      {"text_field", "N"}, {"line_wrap", "N"}, {"nr_rows", "1"}, {"latest_update", TodayYYMMDD()}};
  for (const auto& [column, value] : defaults) {
    Set("DATA", kFormat, column, value);
    Set("VALID", kFormat, column, "Y");
  }
  DataToScreen();
}

void FormatForm::KeepKey() { Set("SAVE", kFormat, "format_code", bas__format_code.Text()); }

void FormatForm::RestoreKey() { bas__format_code.SetText(Get("SAVE", kFormat, "format_code")); }

bool FormatForm::AcceptExisting() {
  EnableErrorMessage();
  return true;
}

void FormatForm::MarkNewRecord() {
  Set("VALID", kFormat, "description", "N");
  EnableErrorMessage();
}

bool FormatForm::SaveChecks(const std::string& mode) {
  if (mode != "INSERT") return true;
  if (Get("VALID", kFormat, "format_code") == "Y" && Get("VALID", kFormat, "description") == "Y") return true;
  Refuse("Check all fields for valid input.");
  FocusBack();
  return false;
}

int FormatForm::SaveRecordData(const std::string& mode) { return fmtma_mc_SaveRecord(mode, N()); }

int FormatForm::DeleteRecordData() { return fmtma_mc_DeleteRecord(N()); }

bool FormatForm::DeleteAllowed() {
  std::string domain, allowed;
  if (fmtma_mc_ChkDel(N(), domain, allowed) != 0) {
    Refuse("Call to ChkDel failed\r\n" + appservices::WOLK_SrvErrorText());
    return false;
  }
  if (allowed == "N") {
    Refuse("The Format is used by Domain '" + platform::Trim(domain) + "'.\n\nDelete not allowed.");
    return false;
  }
  return true;
}

void FormatForm::EnableErrorMessage() {
  bas__error_message.SetEnabled(!platform::Trim(bas__format_string.Text()).empty());
}

std::string FormatForm::CheckErrorMessage() {
  if (bas__error_message.Text() == appservices::gVsFieldValueAtFocus) return "";
  ScreenToData();
  return Get("DATA", kFormat, "format_string").empty() ? "Field is protected from input." : "";
}

}  // namespace dict_domains
