#include "design/builder/dict_domains/domain_forms.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/dict_domains/dict_forms.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"

namespace dict_domains {

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::FieldRules;

namespace {

constexpr const char* kFields = "qvd_libdef_gl_fields";
constexpr const char* kFormat = "qvd_libdef_gl_format";
constexpr const char* kOut = "tloc_domma_m";
const char* const kColumns[] = {"domain_name",   "description",    "format_code",    "data_type",   "char_input",
                                "decimals",      "neg_pos",        "storage_type",   "upcase",      "justification",
                                "char_stored",   "format_code_out", "dom_name_long", "unit_stored", "char_set_info",
                                "char_set_decf", "unit_stor_decf", "byte_char",      "byte_char_decf",
                                "latest_update"};

std::vector<appservices::BufferKeySpec> Keys() {
  std::vector<appservices::BufferKeySpec> keys = {{kOut, "chkbox_fld", "D"}};
  for (const char* c : kColumns) keys.push_back({kFields, c, "DSCV"});
  keys.push_back({kFormat, "description", "D"});
  keys.push_back({kFormat, "format_string", "D"});
  keys.push_back({kOut, "description", "D"});
  keys.push_back({kOut, "format_string", "D"});
  keys.push_back({kFormat, "format_code", "D"});
  return keys;
}

bool InList(const forms::ComboBox& box) {
  for (int i = 0; i < box.ListCount(); ++i)
    if (box.List(i) == box.Text()) return true;
  return false;
}

}  // namespace

appservices::MaintenanceSupport& domma_ms() {
  static appservices::MaintenanceSupport support("domma_mB", Keys(), [] { return std::make_unique<DomainForm>(); });
  return support;
}

void domma_ms_OpenForm(const appservices::CallingContext& context) {
  domma_ms().OpenForm(context.caller_name, context.caller_instance, context.context_word, context.caller_form);
}

int domma_ms_AddBufferSlot() {
  return AddDataSlot(domma_ms(), {{kFields, "domain_name"}, {kFields, "dom_name_long"}});
}

std::string domma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return domma_ms().GetBufferValue(buffer, table, column, n);
}

std::string domma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return domma_ms().SetBufferValue(buffer, table, column, n, value);
}

DomainForm::DomainForm() : TemplateForm("domma_mB", "Maintain Domain", domma_ms()) {
  struct Field {
    forms::Label& label;
    forms::Control& box;
    const char* caption;
  };
  const Field fields[] = {{t_bas__domain_name, bas__domain_name, "Domain Name:"},
                          {t_bas__description, bas__description, "Description:"},
                          {t_bas__dom_name_long, bas__dom_name_long, "Domain Name (Database):"},
                          {t_bas__data_type, bas__data_type, "Data type:"},
                          {t_bas__char_input, bas__char_input, "Char:"},
                          {t_bas__decimals, bas__decimals, "Dec:"},
                          {t_bas__neg_pos, bas__neg_pos, "Sign:"},
                          {t_bas__justification, bas__justification, "Justification:"},
                          {t_bas__storage_type, bas__storage_type, "Store Type:"},
                          {t_bas__char_stored, bas__char_stored, "Char:"},
                          {t_bas__format_code, bas__format_code, "Input Format:"},
                          {t_bas__format_code_out, bas__format_code_out, "Output Format:"}};
  int top = 240, tab = 0;
  for (const Field& f : fields) {
    forms::Frame& area = &f.box == &bas__domain_name ? key_frame : attr_frame;
    f.label.SetContainer(&area);
    f.box.SetContainer(&area);
    f.label.Caption = f.caption;
    f.label.Move(120, top + 60, 1900, 240);
    f.box.Move(2100, top, 2400, 300);
    f.box.TabIndex = tab++;
    top = &f.box == &bas__domain_name ? 240 : top + 330;
    if (&f.box == &bas__justification) {
      bas__upcase.SetContainer(&attr_frame);
      bas__upcase.Caption = "Uppercase";
      bas__upcase.Move(2100, top, 1600, 255);
      bas__upcase.TabIndex = tab++;
      top += 330;
    }
  }
  for (forms::TextBox* b : {&SR01_description, &tloc_description}) {
    b->SetContainer(&attr_frame);
    b->Locked = true;
    b->TabStop = false;
  }
  SR01_description.Move(4600, bas__format_code.Top, 2400, 300);
  tloc_description.Move(4600, bas__format_code_out.Top, 2400, 300);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&com_first, &com_prev, &com_next, &com_last,
                                                                  &com_save, &com_delete, &com_close, &com_helpF1})
    c->TabIndex = tab++;
  bas__domain_name.MaxLength = 15;
  bas__description.MaxLength = 25;
  bas__dom_name_long.MaxLength = 31;
  bas__char_input.MaxLength = 3;
  bas__decimals.MaxLength = 1;
  bas__char_stored.MaxLength = 5;
  bas__format_code.MaxLength = 3;
  bas__format_code_out.MaxLength = 3;
  for (forms::TextBox* b : {&bas__domain_name, &bas__format_code, &bas__format_code_out}) KeepUpperCase(*b);

  auto field = [this](forms::Control& c, const char* label, const char* help,
                      std::function<std::string()> check = nullptr, const char* column = nullptr,
                      bool key = false) {
    FieldRules f;
    f.control = &c;
    f.help_label = label;
    f.help[0] = help;
    f.key_field = key;
    if (check) {
      f.check = std::move(check);
      f.valid = {kFields, column};
      f.refocus_on_fail = true;
    }
    AddField(f);
  };
  field(
      bas__domain_name, "Domain Name", "Name of the domain.",
      [this] { return platform::Trim(bas__domain_name.Text()).empty() ? "Domain Name is mandatory." : ""; },
      "domain_name", true);
  field(bas__description, "Description", "Brief description of the domain.");
  field(bas__dom_name_long, "Domain Name (Database)", "Name of the domain in the database.");
  field(
      bas__data_type, "Data type", "Alpha (A), Numeric (N), Date (D).",
      [this] { return InList(bas__data_type) ? "" : "Alpha (A), Numeric (N), Date (D)."; }, "data_type");
  field(
      bas__char_input, "Char", "Number of characters on forms.",
      [this] { return CheckNumber(bas__char_input, "Enter number of input characters."); }, "char_input");
  field(
      bas__decimals, "Dec", "Number of decimals.", [this] { return CheckNumber(bas__decimals, nullptr); },
      "decimals");
  field(
      bas__neg_pos, "Sign", "Positive (P) or Negative (N).",
      [this] { return InList(bas__neg_pos) ? "" : "Positive (P) or Negative (N)."; }, "neg_pos");
  field(
      bas__justification, "Justification", "Left (L) or Right (R).",
      [this] { return InList(bas__justification) ? "" : "Left (L) or Right (R)."; }, "justification");
  field(bas__upcase, "Uppercase", "Input is turned into upper case.");
  field(
      bas__storage_type, "Store Type", "Alpha, Integer, Time, Floating, Varying.", [this] { return CheckStorage(); },
      "storage_type");
  field(
      bas__char_stored, "Char", "Number of characters stored.",
      [this] {
        std::string refusal = CheckNumber(bas__char_stored, "Enter number of storage characters.");
        const std::string store = bas__storage_type.Text(), t = bas__char_stored.Text();
        if (!refusal.empty()) return refusal;
        if (store == "I" && t != "2" && t != "4" && t != "8")
          return std::string(
              "Store Type 'I' requires storage characters '2' (Word), '4' (Longword) or '8' (Quadword).");
        if (store == "F" && t != "4" && t != "8")
          return std::string("Store Type 'F' requires storage characters '4' (Longword) or '8' (Quadword).");
        if (store == "T" && t != "8") return std::string("Store Type 'T' requires storage characters '8' (Quadword).");
        return std::string();
      },
      "char_stored");
  field(
      bas__format_code, "Input Format", "Input format of the domain.",
      [this] { return CheckFormat(bas__format_code, kFormat); }, "format_code");
  field(
      bas__format_code_out, "Output Format", "Output format of the domain.",
      [this] { return CheckFormat(bas__format_code_out, "qvd_libdef_gl_format_out"); }, "format_code_out");

  LoadEvent += [this] {
    if (Tag.empty()) return;
    for (int i = 1; i <= 8; ++i) State().FuncMode[static_cast<std::size_t>(i)] = "UNDEF";
    const std::pair<forms::ComboBox*, std::vector<const char*>> lists[] = {
        {&bas__data_type, {"A", "D", "N"}},
        {&bas__neg_pos, {"N", "P"}},
        {&bas__justification, {"L", "R"}},
        {&bas__storage_type, {"A", "F", "I", "T", "V"}}};
    for (const auto& [box, items] : lists) {
      box->Clear();
      for (const char* item : items) box->AddItem(item);
    }
    const std::string key = NavigatorKey(State().CallerName);
    if (!key.empty()) Set("DATA", kFields, "domain_name", key);
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
  };
}

void DomainForm::ScreenToData() {
  const std::pair<const char*, std::string> values[] = {
      {"domain_name", bas__domain_name.Text()},     {"description", bas__description.Text()},
      {"dom_name_long", bas__dom_name_long.Text()}, {"data_type", bas__data_type.Text()},
      {"char_input", bas__char_input.Text()},       {"decimals", bas__decimals.Text()},
      {"neg_pos", bas__neg_pos.Text()},             {"justification", bas__justification.Text()},
      {"storage_type", bas__storage_type.Text()},   {"char_stored", bas__char_stored.Text()},
      {"format_code", bas__format_code.Text()},     {"format_code_out", bas__format_code_out.Text()},
      {"upcase", bas__upcase.Value() == 1 ? "-1" : "0"}};
  for (const auto& [column, value] : values) Set("DATA", kFields, column, value);
}

void DomainForm::RefreshManager() { dictionary_manager::dict_tviews().RefreshTWDetail(RefreshMode()); }

void DomainForm::DataToScreen() {
  bas__domain_name.SetText(Get("DATA", kFields, "domain_name"));
  bas__description.SetText(Get("DATA", kFields, "description"));
  bas__dom_name_long.SetText(Get("DATA", kFields, "dom_name_long"));
  bas__data_type.SetText(Get("DATA", kFields, "data_type"));
  bas__char_input.SetText(Get("DATA", kFields, "char_input"));
  bas__decimals.SetText(Get("DATA", kFields, "decimals"));
  bas__neg_pos.SetText(Get("DATA", kFields, "neg_pos"));
  bas__justification.SetText(Get("DATA", kFields, "justification"));
  bas__storage_type.SetText(Get("DATA", kFields, "storage_type"));
  bas__char_stored.SetText(Get("DATA", kFields, "char_stored"));
  bas__format_code.SetText(Get("DATA", kFields, "format_code"));
  bas__format_code_out.SetText(Get("DATA", kFields, "format_code_out"));
  bas__upcase.SetValue(Get("DATA", kFields, "upcase") == "-1" ? 1 : 0);
  SR01_description.SetText(Get("DATA", kFormat, "description"));
  tloc_description.SetText(Get("DATA", kOut, "description"));
}

void DomainForm::TranslateAfterRead() {
  const std::string buffer = appservices::gVsReadIntoCurr == "Y" ? "CURR" : "DATA";
  const std::string upcase = Get(buffer, kFields, "upcase");
  if (upcase == "Y" || upcase == "N") Set(buffer, kFields, "upcase", upcase == "Y" ? "-1" : "0");
}

int DomainForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return domma_mc_GetRecord(read_mode, N(), related);
}

std::vector<BufferKey> DomainForm::MaintainedColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : {"description", "data_type", "char_input", "decimals", "neg_pos", "justification", "upcase",
                        "storage_type", "char_stored", "dom_name_long", "format_code", "format_code_out"})
    out.emplace_back(kFields, c);
  return out;
}

std::vector<BufferKey> DomainForm::SaveCopyColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : kColumns) out.emplace_back(kFields, c);
  return out;
}

std::vector<BufferKey> DomainForm::ChangedByOtherColumns() const { return SaveCopyColumns(); }

void DomainForm::ClearData() {
  for (const char* c : kColumns) Set("DATA", kFields, c, "");
  for (const char* c : {"char_input", "decimals", "char_stored", "byte_char", "byte_char_decf"})
    Set("DATA", kFields, c, "0");
  Set("DATA", kFields, "upcase", "0");
  for (const char* c : {"description", "format_string"}) {
    Set("DATA", kFormat, c, "");
    Set("DATA", kOut, c, "");
  }
  DataToScreen();
}

void DomainForm::SetDefaults() {
  const std::pair<const char*, std::string> defaults[] = {
      {"data_type", "A"},    {"char_input", "1"},   {"decimals", "0"},    {"neg_pos", "P"},
      {"justification", "L"}, {"storage_type", "A"}, {"char_stored", "1"}, {"upcase", "0"},
      {"latest_update", TodayYYMMDD()}};
  for (const auto& [column, value] : defaults) {
    Set("DATA", kFields, column, value);
    Set("VALID", kFields, column, "Y");
  }
  DataToScreen();
}

void DomainForm::KeepKey() { Set("SAVE", kFields, "domain_name", bas__domain_name.Text()); }

void DomainForm::RestoreKey() { bas__domain_name.SetText(Get("SAVE", kFields, "domain_name")); }

void DomainForm::MarkNewRecord() {
  for (const char* c : {"format_code", "format_code_out"}) Set("VALID", kFields, c, "Y");
}

bool DomainForm::SaveChecks(const std::string& mode) {
  // Numbers reach the statement as numbers: each must be a whole number.
  for (const char* c : {"char_input", "decimals", "char_stored"}) {
    std::string number;
    if (!WholeNumber(Get("DATA", kFields, c), number) || platform::Trim(Get("DATA", kFields, c)).empty()) {
      Refuse("Invalid numeric data");
      FocusBack();
      return false;
    }
  }
  if (mode != "INSERT") return true;
  for (const char* c : {"domain_name", "data_type", "char_input", "decimals", "neg_pos", "justification",
                        "storage_type", "char_stored", "format_code", "format_code_out"})
    if (Get("VALID", kFields, c) != "Y") {
      Refuse("Check all fields for valid input");
      FocusBack();
      return false;
    }
  return true;
}

void DomainForm::CodesBeforeWrite() {
  Set("DATA", kFields, "upcase", Get("DATA", kFields, "upcase") == "-1" ? "Y" : "N");
}

int DomainForm::SaveRecordData(const std::string& mode) {
  const int rc = domma_mc_SaveRecord(mode, N());
  // Back to the screen's form, for a save that stays in the attributes.
  TranslateAfterRead();
  return rc;
}

int DomainForm::DeleteRecordData() { return domma_mc_DeleteRecord(N()); }

bool DomainForm::DeleteAllowed() {
  std::string table, table_name, column_name, allowed;
  if (domma_mc_ChkDel(N(), table, table_name, column_name, allowed) != 0) {
    Refuse("Call to ChkDel failed\r\n" + appservices::WOLK_SrvErrorText());
    return false;
  }
  if (allowed != "N") return true;
  design::ODBC_rollback();
  Refuse("Deletion of domain " + Get("DATA", kFields, "domain_name") + " is not allowed.\n\nDomain found in table " +
         table_name + " on column " + column_name + ".");
  return false;
}

std::string DomainForm::CheckNumber(forms::TextBox& box, const char* zero_message) {
  const std::string t = platform::Trim(box.Text());
  std::string number;
  if (t.empty() || !WholeNumber(t, number) || t[0] == '-' || t[0] == '+') return "Invalid numeric data";
  if (zero_message && std::stol(number) <= 0) return zero_message;
  return "";
}

std::string DomainForm::CheckStorage() {
  if (!InList(bas__storage_type)) return "Alpha, Integer, Time, Floating, Varying.";
  const std::string type = bas__data_type.Text(), store = bas__storage_type.Text();
  if (type == "A" && store != "A" && store != "V") return "Datatype 'A' requires Store Type 'A' (Alpha) or 'V' (Varying).";
  if (type == "N" && store != "I" && store != "F") return "Datatype 'N' requires Store Type 'I' (Integer) or 'F' (Floating).";
  if (type == "D" && store != "T") return "Datatype 'D' requires Store Type 'T'.";
  return "";
}

std::string DomainForm::CheckFormat(forms::TextBox& box, const char* related) {
  if (platform::Trim(box.Text()).empty()) return "";
  ScreenToData();
  CallGetRecord("READ_RELATED", related);
  return design::gVsIoStatus == appservices::kIoSuccess ? "" : "Format does not exist.";
}

}  // namespace dict_domains
