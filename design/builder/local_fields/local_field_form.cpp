#include "design/builder/local_fields/local_field_form.h"

#include <cctype>
#include <ctime>
#include <stdexcept>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/condition_check.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/dict_domains/dict_forms.h"
#include "design/builder/find/finders.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"

namespace local_fields {

std::string& gVsKeepAttrFocus = appservices::gVsEnterFromField;

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::FieldRules;

namespace {

constexpr const char* kFieldCheckMissing = "#|#";

std::vector<appservices::BufferKeySpec> Keys() {
  std::vector<appservices::BufferKeySpec> keys = {{"tmp", "CurrModule", "D"}, {"tmp", "CurrBblock", "D"}};
  for (const std::string& c : FieldColumns()) keys.push_back({kFields, c, "DSCV"});
  keys.push_back({kDomains, "description", "DSV"});
  keys.push_back({kLists, "description", "DSV"});
  keys.push_back({kDomains, "domain_name", "DSV"});
  keys.push_back({kLists, "lov_table_name", "DSV"});
  for (const char* c : {"data_type", "char_input", "decimals", "neg_pos", "storage_type", "upcase", "justification",
                        "char_stored"})
    keys.push_back({kDomains, c, "D"});
  return keys;
}

LocalFieldForm& FormOf(int n) {
  return static_cast<LocalFieldForm&>(*tlcma_ms().mVoForms.at(static_cast<std::size_t>(n)));
}

// The window of slot n, none for a slot without one or past the slots.
LocalFieldForm* WindowOf(int n) {
  const auto& forms = tlcma_ms().mVoForms;
  if (n < 0 || n >= static_cast<int>(forms.size())) return nullptr;
  return static_cast<LocalFieldForm*>(forms[static_cast<std::size_t>(n)].get());
}

std::string Two(int v) {
  const int x = v % 100;
  return std::string(1, static_cast<char>('0' + x / 10)) + static_cast<char>('0' + x % 10);
}

bool AllDigits(const std::string& t) {
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// A numeric text: digits of any number with blanks around them and an
// optional sign; `positive` tells whether its value is above 0.
bool Numeric(const std::string& text, bool& positive) {
  std::string t = platform::Trim(text);
  const bool minus = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t = t.substr(1);
  if (!AllDigits(t)) return false;
  positive = !minus && t.find_first_not_of('0') != std::string::npos;
  return true;
}

void Focus(forms::Control& c) {
  try {
    c.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

// The text of a condition field as the syntax check takes it: as it
// stands, but a text of blanks only (the one blank that the form puts into
// a validation it clears) is no condition.
std::string ConditionText(const std::string& text) { return platform::Trim(text).empty() ? "" : text; }

bool InList(const forms::ComboBox& box) {
  for (int i = 0; i < box.ListCount(); ++i)
    if (box.List(i) == box.Text()) return true;
  return false;
}

// The combo boxes turn their text into upper case as the text boxes do.
void UpperOnChange(forms::ComboBox& box) {
  box.Change += [&box] {
    const int caret = box.SelStart();
    const std::string upper = platform::ToUpperText(box.Text());
    if (upper != box.Text()) {
      box.SetText(upper);
      box.SetSelStart(caret);
    }
  };
}

// The refusal of a storage type that does not suit the data type, and of
// stored characters that do not suit the storage type; empty when they do.
std::string StorageRefusal(const std::string& type, const std::string& store) {
  if (type == "A" && store != "A" && store != "V") return "Datatype 'A' requires Store Type 'A' (Alpha) or 'V' (Varying).";
  if (type == "N" && store != "I" && store != "F")
    return "Datatype 'N' requires Store Type 'I' (Integer) or 'F' (Floating).";
  return "";
}

std::string StoredCharsRefusal(const std::string& store, const std::string& stored) {
  if (store == "I" && stored != "2" && stored != "4" && stored != "8")
    return "Store Type 'I' requires storage characters '2' (Word), '4' (Longword) or '8' (Quadword).";
  if (store == "F" && stored != "4" && stored != "8")
    return "Store Type 'F' requires storage characters '4' (Longword) or '8' (Quadword).";
  return "";
}

}  // namespace

const std::vector<std::string>& FieldColumns() {
  static const std::vector<std::string> columns = {
      "table_name",      "column_name",     "comment_text",    "mod_date",        "domain_name",
      "data_type",       "char_input",      "decimals",        "neg_pos",         "storage_type",
      "char_stored",     "start_pos",       "key_part_1",      "key_part_2",      "key_part_3",
      "key_part_4",      "key_part_5",      "key_part_6",      "key_part_7",      "key_part_8",
      "key_part_9",      "outside_casckey", "key_incr",        "access_test",     "cop_def_value",
      "echo_code",       "upcase",          "justification",   "extra_test",      "modify_code",
      "validation",      "foreign_key_ref", "target_table",    "existing_record", "error_message",
      "deletion_test",   "handbook_text_1", "handbook_text_2", "handbook_text_3", "handbook_text_4",
      "handbook_text_5", "handbook_text_6", "handbook_text_7", "status_codes",    "lov_code",
      "lov_table_name",  "screen_label",    "start_pos_asc",   "col_name_long",   "def_value",
      "view_dbkey_ind",  "latest_update"};
  return columns;
}

// ---- support module -----------------------------------------------------------

appservices::MaintenanceSupport& tlcma_ms() {
  static appservices::MaintenanceSupport* support = [] {
    auto* s = new appservices::MaintenanceSupport("tlcma_mB", Keys(), [] { return std::make_unique<LocalFieldForm>(); });
    // A reused slot keeps its words from its last window until the load and
    // the first activation set them.
    s->SetSlotKeepsState(true);
    appservices::RegisterFindCaller("tlcma_mB", {tlcma_ms_DisableForm, tlcma_ms_ReturnFromFind});
    return s;
  }();
  return *support;
}

void tlcma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  appservices::gVsSkipFieldCheck = "Y";
  tlcma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

std::string tlcma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return tlcma_ms().GetBufferValue(buffer, table, column, n);
}

std::string tlcma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return tlcma_ms().SetBufferValue(buffer, table, column, n, value);
}

void tlcma_ms_TakeScreen(int n) { FormOf(n).ScreenToData(); }

void tlcma_ms_DisableForm(const std::string& child, int /*child_n*/, const std::string& caller, int caller_n) {
  if (caller != "tlcma_mB") return;
  try {
    LocalFieldForm* window = WindowOf(caller_n);
    if (!window) throw std::out_of_range("no local workspace field window " + std::to_string(caller_n));
    window->SetEnabled(false);
  } catch (...) {
    // A failure is the caller's only for a detail window of this form
    // ("tlcma_m1" to "tlcma_m8"); for any other child it is ignored.
    const bool detail = child.size() == 8 && child.starts_with("tlcma_m") && child[7] >= '1' && child[7] <= '8';
    if (detail) throw;
  }
}

void tlcma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (caller != "tlcma_mB") return;
  try {
    if (appservices::gVsFindOk != "N") {
      if (child == "domfi_sB") {
        appservices::gVsFindReturned = "Y";
        tlcma_ms_SetBufferValue("DATA", kFields, "domain_name", caller_n,
                                find::domfi_ss_GetBufferValue("CURR", kDomains, "domain_name", child_n));
      } else if (child == "lotfi_sB") {
        appservices::gVsFindReturned = "Y";
        tlcma_ms_SetBufferValue("DATA", kFields, "lov_table_name", caller_n,
                                find::lotfi_ss_GetBufferValue("CURR", kLists, "lov_table_name", child_n));
      }
    }
  } catch (...) {
  }
  try {
    if (LocalFieldForm* window = WindowOf(caller_n)) window->BackFromFinder();
  } catch (...) {
  }
}

// ---- the window -------------------------------------------------------------

LocalFieldForm::LocalFieldForm() : TemplateForm("tlcma_mB", "Maintain Local Workspace", tlcma_ms()) {
  // Layout: the key frame on top, the tab strip over the four pages.
  t_column_name.SetContainer(&key_frame);
  bas__column_name.SetContainer(&key_frame);
  bas__table_name.SetContainer(&key_frame);
  t_column_name.Caption = "Field Name:";
  t_column_name.Move(120, 300, 1200, 240);
  bas__column_name.Move(1380, 240, 1800, 300);
  bas__table_name.Move(3300, 240, 1800, 300);
  bas__table_name.Locked = true;
  bas__table_name.TabStop = false;
  bas__column_name.MaxLength = 15;
  // The window's inner area is 7980 x 3870 (3885 with the row of command
  // buttons); it stands 60 twips from the left and 300 from the top of the
  // main window's client area, or of the calling window.
  shape_size_wh.Move(0, 3870, 7980, 240);
  shape_size_wh_alt.Move(0, 3885, 7980, 240);
  shape_size_tl.Move(60, 4170, 1455, 240);
  shape_size_tl_called.Move(60, 4170, 1005, 240);
  for (forms::Shape* s : {&shape_size_wh, &shape_size_wh_alt, &shape_size_tl, &shape_size_tl_called})
    s->SetVisible(false);
  // The key frame, the tab strip and its pages take the window's width.
  const forms::Twips width = shape_size_wh.Width - 120;
  key_frame.Width = width;
  com_guide.Left = width - 1380;
  tab_attributes.Move(60, 740, width, 340);
  tab_attributes.Add("attr", "Attributes");
  tab_attributes.Add("ext1", "Input Conditions");
  tab_attributes.Add("ext2", "Validations");
  tab_attributes.Add("ext3", "Field Level Help");
  // The pages fill the client area from the tab strip down to a little
  // above the row of buttons.
  for (forms::Frame* f : {&attr_frame, &ext1_frame, &ext2_frame, &ext3_frame}) f->Move(60, 1080, width, 2220);
  attr_frame.Caption.clear();
  frameData.Caption = "Data Input/Output";
  frameStore.Caption = "Data Storage";
  frameLov.Caption = "ComboBox / OptionButton ";
  frameData.SetContainer(&attr_frame);
  frameStore.SetContainer(&attr_frame);
  // On the Attributes page the domain's row runs across the page; below
  // it the field's texts with the storage frame under them on the left,
  // the input/output frame on the right.
  frameData.Move(4500, 480, 3240, 1500);
  frameStore.Move(120, 1530, 4260, 600);
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__domain_name, &SR01_description, &bas__comment_text, &bas__mod_date, &bas__screen_label})
    c->SetContainer(&attr_frame);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&bas__data_type, &bas__char_input, &bas__decimals,
                                                                  &bas__neg_pos, &bas__justification, &bas__upcase})
    c->SetContainer(&frameData);
  bas__storage_type.SetContainer(&frameStore);
  bas__char_stored.SetContainer(&frameStore);
  bas__access_test.SetContainer(&ext1_frame);
  bas__modify_code.SetContainer(&ext1_frame);
  frameLov.SetContainer(&ext2_frame);
  bas__lov_code.SetContainer(&frameLov);
  bas__lov_table_name.SetContainer(&frameLov);
  SR02_description.SetContainer(&frameLov);
  bas__validation.SetContainer(&ext2_frame);
  bas__error_message.SetContainer(&ext2_frame);
  for (int i = 1; i <= 7; ++i) Handbook(i).SetContainer(&ext3_frame);
  Func(1).SetContainer(&attr_frame);
  Func(2).SetContainer(&frameLov);
  Func(1).Caption = "...";
  Func(2).Caption = "...";
  Func(3).Caption = "Reserved  W&ords...";
  Func(3).SetContainer(&pan_comm);
  // Reserved Words stands in the row of command buttons, after Help; the
  // four buttons before it are a little narrower to make room for it.
  {
    forms::Twips left = 60;
    for (forms::CommandButton* b : {&com_save, &com_delete, &com_close, &com_helpF1}) {
      b->Move(left, 45, 1020, 330);
      left += 1080;
    }
    Func(3).Move(left, 45, 1560, 330);
  }
  frameLov.Move(120, 240, 6580, 590);
  // Each field with its caption on its left.
  appservices::PlaceFields({
      {&t_domain_name, &bas__domain_name, "Domain:", &attr_frame, 120, 150, 2000, 1650, 300},
      {&t_comment_text, &bas__comment_text, "Comment:", &attr_frame, 120, 540, 2000, 2250, 300},
      {&t_mod_date, &bas__mod_date, "Date:", &attr_frame, 120, 855, 2000, 700, 300},
      {&t_screen_label, &bas__screen_label, "Default Screen Label:", &attr_frame, 120, 1170, 2000, 2250, 300},
      {&t_data_type, &bas__data_type, "Datatype:", &frameData, 120, 260, 1150, 500, 270},
      {&t_char_input, &bas__char_input, "Char:", &frameData, 120, 545, 1150, 500, 270},
      {&t_decimals, &bas__decimals, "Dec:", &frameData, 1850, 545, 400, 450, 270},
      {&t_neg_pos, &bas__neg_pos, "Sign:", &frameData, 120, 830, 1150, 500, 270},
      {&t_justification, &bas__justification, "Justification:", &frameData, 120, 1115, 1150, 500, 270},
      {&t_storage_type, &bas__storage_type, "Store Type:", &frameStore, 120, 260, 1150, 500, 270},
      {&t_char_stored, &bas__char_stored, "Char:", &frameStore, 2300, 260, 480, 550, 270},
      {&t_access_test, &bas__access_test, "Enabled Condition:", &ext1_frame, 120, 300, 2250, 4300, 300},
      {&t_lov_code, &bas__lov_code, "ComboBox Usage:", &frameLov, 120, 260, 1500, 550, 270},
      {&t_lov_table_name, &bas__lov_table_name, "Name:", &frameLov, 2300, 260, 600, 1150, 270},
      {&t_validation, &bas__validation, "Validation:", &ext2_frame, 120, 900, 2250, 4300, 300},
      {&t_error_message, &bas__error_message, "Error Message:", &ext2_frame, 120, 1215, 2250, 4300, 300}});
  // Each look-up button beside the field it looks up, the description of
  // what it found beside the button.
  Func(1).Move(3830, 150, 240, 300);
  SR01_description.Move(4130, 150, 3610, 300);
  SR02_description.Move(4400, 260, 2100, 270);
  Func(2).Move(4110, 260, 240, 270);
  bas__upcase.Move(1850, 830, 1280, 270);
  bas__modify_code.Move(2400, 630, 1800, 300);
  for (int i = 1; i <= 7; ++i) Handbook(i).Move(120, 240 + 270 * (i - 1), 6500, 255);
  bas__upcase.Caption = "Uppercase";
  bas__modify_code.Caption = "Changeable";
  for (forms::TextBox* t : {&SR01_description, &SR02_description}) {
    t->Locked = true;
    t->TabStop = false;
  }
  bas__domain_name.MaxLength = 15;
  bas__comment_text.MaxLength = 25;
  bas__mod_date.MaxLength = 6;
  bas__screen_label.MaxLength = 25;
  bas__access_test.MaxLength = 60;
  bas__lov_table_name.MaxLength = 20;
  bas__validation.MaxLength = 60;
  bas__error_message.MaxLength = 40;
  for (int i = 1; i <= 7; ++i) Handbook(i).MaxLength = 60;
  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__column_name, &bas__domain_name, &Func(1), &bas__comment_text, &bas__mod_date, &bas__screen_label,
           &bas__data_type, &bas__char_input, &bas__decimals, &bas__neg_pos, &bas__justification, &bas__upcase,
           &bas__storage_type, &bas__char_stored, &bas__access_test, &bas__modify_code, &bas__lov_code,
           &bas__lov_table_name, &Func(2), &bas__validation, &bas__error_message, &bas__handbook_text_1,
           &bas__handbook_text_2, &bas__handbook_text_3, &bas__handbook_text_4, &bas__handbook_text_5,
           &bas__handbook_text_6, &bas__handbook_text_7, &com_first, &com_prev, &com_next, &com_last, &com_save,
           &com_delete, &com_close, &com_helpF1, &Func(3)})
    c->TabIndex = tab++;

  // ---- the fields: help, function buttons, checks on leaving -----------------
  auto add = [this](forms::Control& c, const std::string& label, std::vector<std::string> help,
                    const std::string& flags, std::function<std::string()> check, int page,
                    const std::string& lookup = "") {
    FieldRules f;
    f.control = &c;
    f.help_label = label;
    for (std::size_t i = 0; i < help.size() && i < 7; ++i) f.help[i] = help[i];
    f.func_flags = flags;
    f.lookup_table = lookup;
    f.own_lookup_table = true;
    if (check) {
      f.check = std::move(check);
      f.valid = {kFields, c.name().substr(5)};
      f.refocus_on_fail = true;
      if (page >= 0) f.on_refuse = [this, page] { SelectTab(page); };
    }
    AddField(std::move(f));
  };
  {
    FieldRules table;
    table.control = &bas__table_name;
    table.help_label = "Table name";
    table.help[0] = "Table name.";
    table.key_field = true;
    AddField(table);
  }
  {
    FieldRules key;
    key.control = &bas__column_name;
    key.help_label = "Field Name";
    key.help[0] = "Name of the workspace field. Maximum 15 characters.";
    key.help[1] = "Together with 'TLOC_'+DesignModuleName this is the complete identifier for the field.";
    key.key_field = true;
    key.func_flags = "NNYNNNNN";
    key.check = [this] { return CheckName(); };
    key.valid = {kFields, "column_name"};
    key.refocus_on_fail = true;
    AddField(key);
  }
  const std::string attr_flags = "YNYNNNNN";
  add(bas__domain_name, "Domain",
      {"Domain name of a connected domain. Domain is not required.",
       "The following information is used from the domain definition", "and cannot be altered for the field: ",
       "Datatype, Char, Dec, Sign, Justification, Uppercase, Store Type and Char.",
       "When modifying a domain, this information is automatically updated for all workspace fields connected to "
       "this domain."},
      attr_flags, [this] { return CheckDomain(); }, 0, kDomains);
  add(bas__comment_text, "Comment",
      {"Brief description.", "During insert the description defined in the connected domain is used as a default "
                             "value."},
      attr_flags, nullptr, 0);
  add(bas__mod_date, "Date", {"Latest date when the workspace field definition was modified."}, attr_flags,
      [this] { return CheckDate(); }, 0);
  add(bas__screen_label, "Default Screen Label", {"Default screen label. Used when creating forms."}, attr_flags,
      nullptr, 0);
  add(bas__char_input, "Data Input/Output, Char",
      {"Number of characters on forms.",
       "For numeric columns minussign and decimals should be included in stated number of characters.",
       "Decimal point is automatically added."},
      attr_flags, [this] { return CheckCharInput(); }, 0);
  add(bas__justification, "Data Input/Output, Justification",
      {"Justification. L = left, R = right.", "Cannot be altered if the field is connected to a domain."}, attr_flags,
      [this] { return CheckJustification(); }, 0);
  add(bas__data_type, "Data Input/Output, Datatype",
      {"Data Type. A = alphanumeric, N = numeric, D = date.",
       "Date requires an input/output format, connected to a domain."},
      attr_flags, [this] { return CheckDataType(); }, 0);
  add(bas__decimals, "Data Input/Output, Dec", {"Number of decimals if numeric data type."}, attr_flags,
      [this] { return CheckDecimals(); }, 0);
  add(bas__neg_pos, "Data Input/Output, Sign",
      {"Positive or negative numbers if numeric datatype.", "P = only positive numbers are allowed",
       "N = both positive and negative numbers are allowed"},
      attr_flags, [this] { return CheckSign(); }, 0);
  add(bas__upcase, "Data Input/Output, Uppercase",
      {"Checked = the field value will be uppercased.",
       "Cannot be altered if the workspace field is connected to a domain."},
      attr_flags, [this] { return CheckUpcase(); }, 0);
  add(bas__char_stored, "Data Storage, Char",
      {"Number of characters to be stored.", "For storage type = I value 2, 4 or 8 are allowed.",
       "For storage type = F value 4 or 8 are allowed.", "For storage type = T (date), only 8 are allowed.",
       "2=word (2 byte), 4=longword (4 byte), 8=quadword (8 byte)."},
      attr_flags, [this] { return CheckCharStored(); }, 0);
  add(bas__storage_type, "Data Storage, Store Type",
      {"Storage type. A = Alpha, I = Integer, F = Floating,", "V = Varying, D= Date+Time.",
       "If datatype = N only storagetype I or F are allowed.", "If datatype = A only storagetype A or V are allowed.",
       "If datatype = D only storagetype A or T are allowed."},
      attr_flags, [this] { return CheckStorageType(); }, 0);
  // Like every checked field the enabled condition makes a save asked for
  // while it has the focus (Enter, the main window's commands) wait for its
  // check, so that a condition the check refuses is never stored.
  add(bas__access_test, "Enabled condition",
      {"Condition to reach inputfield (space = no restrictions).",
       ">  = greater than        < = less than        = = equal to", "!> = not greater than   != = not equal to",
       "!< = not less than       / = or               & = and", "$  = space               @ = before columnname",
       "E.g: @ITEM.CODE='S' means that field input is allowed if",
       "     the value of column CODE in table ITEM is 'S'."},
      "NNNNNNNN", [this] { return CheckAccessTest(); }, 1);
  add(bas__modify_code, "Changeable",
      {"Whether the column is modifiable during update operation.",
       "N means that a value can be entered only during insert.",
       "Is not relevant for columns defined as part of the primary", "key."},
      "NNNNNNNN", nullptr, 1);
  add(bas__lov_table_name, "Combo Box Name", {"Name of the Combo Box."}, "NYNNNNNN",
      [this] { return CheckLovTable(); }, 2, kLists);
  add(bas__lov_code, "ComboBox Usage",
      {"N = no, ComboBox not used.", "Y = yes, validation against a ComboBox will be performed. ",
       "O = yes, the ComboBox values will result in a group of Option Buttons."},
      "NNNNNNNN", [this] { return CheckLovCode(); }, 2);
  add(bas__validation, "Validation",
      {"Whether validation should be done after entering a value to", "the column's input field, space=no validation.",
       "'>'  = greater than, '<' = less than, '=' = equal",
       "'!>' = not greater than (less or equal), '!=' = not equal", "'!<' = not less than (greater or equal)",
       "'/'  = or, '&' = and, '$' = space", "Eg: =A/=B means allowed values are 'A' or 'B'."},
      "NNNNNNNN", [this] { return CheckValidation(); }, 2);
  add(bas__error_message, "Error Message", {"Error message to be displayed, if input value not correct."},
      "NYNNNNNN", nullptr, 2);
  for (int i = 1; i <= 7; ++i)
    add(Handbook(i), "Field Level Help, Line " + std::to_string(i),
        {"Online help text, line " + std::to_string(i) + "."}, "NNNNNNNN", nullptr, 3);

  // The domain field's value on entry is the one after the attributes were
  // entered (its record read).
  bas__domain_name.GotFocus += [this] { appservices::gVsFocusValue = bas__domain_name.Text(); };
  // The key fields have no look-up table.
  for (forms::TextBox* t : {&bas__table_name, &bas__column_name})
    t->GotFocus += [this] {
      if (!Tag.empty()) State().LookupTable.clear();
    };

  // ---- typing aids -------------------------------------------------------------
  for (forms::TextBox* t : {&bas__column_name, &bas__table_name, &bas__domain_name, &bas__access_test,
                            &bas__lov_table_name})
    dict_domains::KeepUpperCase(*t);
  for (forms::ComboBox* c : {&bas__data_type, &bas__neg_pos, &bas__justification, &bas__storage_type, &bas__lov_code})
    UpperOnChange(*c);
  for (forms::TextBox* t : {&bas__char_input, &bas__decimals, &bas__char_stored})
    t->KeyPress += [](int& key) { design::dict_keyDigitsOnly(key); };
  bas__data_type.KeyPress += [this](int& key) { appservices::bldrCodeComboKeyPress(key, "ADN", 1, bas__data_type); };
  bas__neg_pos.KeyPress += [this](int& key) { appservices::bldrCodeComboKeyPress(key, "NP", 1, bas__neg_pos); };
  bas__justification.KeyPress += [this](int& key) {
    appservices::bldrCodeComboKeyPress(key, "LR", 1, bas__justification);
  };
  bas__storage_type.KeyPress += [this](int& key) {
    appservices::bldrCodeComboKeyPress(key, "AFITV", 1, bas__storage_type);
  };
  bas__lov_code.KeyPress += [this](int& key) { appservices::bldrCodeComboKeyPress(key, "ONY", 1, bas__lov_code); };
  bas__lov_code.Change += [this] {
    const bool on = bas__lov_code.Text() != "N";
    bas__lov_table_name.SetEnabled(on);
    Func(2).SetEnabled(on);
  };
  tab_attributes.Click += [this] { TabClicked(); };
  Func(2).Click.Clear();
  Func(2).Click += [this] { Func2Click(); };
  for (int i = 1; i <= 3; ++i)
    Func(i).MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
  for (int i = 1; i <= 3; ++i) Numbered("com_ext_", i).Caption = i == 1 ? "&Input Conditions..." : i == 2 ? "V&alidations..." : "Doc&umentation...";
  auto right_press = [this](int button, int, forms::Twips, forms::Twips) {
    if (button != 2) return;
    appservices::gVsSkipFieldCheck = "Y";
    ShowPopupMenu();
  };
  for (forms::Frame* f : {&frameData, &frameStore, &ext1_frame, &ext2_frame, &ext3_frame}) f->MouseDown += right_press;
  auto moved = [this](int, int, forms::Twips, forms::Twips) { RestoreStatusText("all"); };
  for (forms::Frame* f : {&ext1_frame, &ext2_frame, &ext3_frame}) f->MouseMove += moved;

  // After the frame's close question: a close that goes ahead with the
  // session, the task list or the main window is the application's.
  KeepAppClosingFlag(mVsAppClosing, [this] { ReturnToCaller(N(), State().CallerName, State().CallerIndex); });

  LoadEvent += [this] {
    if (Tag.empty()) return;  // a window that opened another instance and goes
    for (int i = 1; i <= 3; ++i) State().FuncMode[static_cast<std::size_t>(i)] = "";
    for (int i = 1; i <= 3; ++i) Func(i).SetVisible(true);
    if (appservices::gVsOpenerCaption == "WOLK_TOP_MENU" || appservices::gVsOpenerCaption.empty()) {
      Set("DATA", "tmp", "CurrModule", appservices::gVsCurrModule);
      Set("DATA", "tmp", "CurrBblock", appservices::gVsCurrBuildBlock);
    }
    auto fill = [](forms::ComboBox& box, std::initializer_list<const char*> codes) {
      box.Clear();
      for (const char* c : codes) box.AddItem(c);
    };
    fill(bas__data_type, {"A", "D", "N"});
    fill(bas__neg_pos, {"N", "P"});
    fill(bas__justification, {"L", "R"});
    fill(bas__storage_type, {"A", "F", "I", "T", "V"});
    fill(bas__lov_code, {"N", "O", "Y"});
    ShowTab(0);
    bas__column_name.SetText("");
    const std::string& opener = appservices::gVsOpenerName;
    if (opener.rfind("DM_DETAILS", 0) == 0) {
      const std::string part = appservices::OpenerKey(opener);
      if (!platform::Trim(part).empty()) Set("DATA", kFields, "column_name", part);
    }
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
    Refresh();
  };
}

void LocalFieldForm::LayOutClientArea(bool /*buttons*/) {
  // The row of command buttons stands beside the browse buttons at the foot
  // of the window with the setting or without it (which only decides
  // whether Tab reaches Close, Save and Delete).
  pan_browse.Move(60, 3360, 1800, 420);
  pan_comm.Move(1920, 3360, 6000, 420);
  // The buttons that only menus, toolbar, popups and keys press lie right
  // of the shown area.
  picture_hide_buttons.Move(8550, 3360, 600, 420);
}

forms::TextBox& LocalFieldForm::Handbook(int line) {
  forms::TextBox* const lines[] = {&bas__handbook_text_1, &bas__handbook_text_2, &bas__handbook_text_3,
                                   &bas__handbook_text_4, &bas__handbook_text_5, &bas__handbook_text_6,
                                   &bas__handbook_text_7};
  return *lines[(line < 1 || line > 7) ? 0 : line - 1];
}

std::string LocalFieldForm::GuideId() const {
  return design::gVsProjectType == "ServerOnly" ? "LOCAL_WKSP_SERVERONLY" : "LOCAL_WKSP";
}

std::string LocalFieldForm::FuncCaption(int n) const {
  if (n == 1) return "Find Domain";
  if (n == 2) return "Find ComboBox Table";
  if (n == 3) return "Find Res.Words";
  return "";
}

std::string LocalFieldForm::CaptionSuffix() const { return " [" + appservices::gVsCurrModule + "]"; }

void LocalFieldForm::RestoreCurrentObject() {
  const std::string module = Get("DATA", "tmp", "CurrModule");
  if (module != kFieldCheckMissing) appservices::gVsCurrModule = module;
  const std::string block = Get("DATA", "tmp", "CurrBblock");
  if (block != kFieldCheckMissing) appservices::gVsCurrBuildBlock = block;
}

// ---- screen transfer --------------------------------------------------------------

namespace {

struct ScreenRow {
  forms::Control* control;
  const char* table;
  const char* column;
};

std::vector<ScreenRow> ScreenMap(LocalFieldForm& f) {
  std::vector<ScreenRow> rows = {
      {&f.bas__column_name, kFields, "column_name"},   {&f.bas__domain_name, kFields, "domain_name"},
      {&f.bas__comment_text, kFields, "comment_text"}, {&f.bas__mod_date, kFields, "mod_date"},
      {&f.bas__screen_label, kFields, "screen_label"}, {&f.bas__data_type, kFields, "data_type"},
      {&f.bas__char_input, kFields, "char_input"},     {&f.bas__decimals, kFields, "decimals"},
      {&f.bas__neg_pos, kFields, "neg_pos"},           {&f.bas__justification, kFields, "justification"},
      {&f.bas__upcase, kFields, "upcase"},             {&f.bas__storage_type, kFields, "storage_type"},
      {&f.bas__char_stored, kFields, "char_stored"},   {&f.SR01_description, kDomains, "description"},
      {&f.bas__access_test, kFields, "access_test"},   {&f.bas__modify_code, kFields, "modify_code"},
      {&f.bas__lov_code, kFields, "lov_code"},         {&f.bas__lov_table_name, kFields, "lov_table_name"},
      {&f.bas__validation, kFields, "validation"},     {&f.bas__error_message, kFields, "error_message"},
      {&f.SR02_description, kLists, "description"}};
  static const char* const lines[] = {"handbook_text_1", "handbook_text_2", "handbook_text_3", "handbook_text_4",
                                      "handbook_text_5", "handbook_text_6", "handbook_text_7"};
  for (int i = 1; i <= 7; ++i) rows.push_back({&f.Handbook(i), kFields, lines[i - 1]});
  return rows;
}

}  // namespace

void LocalFieldForm::ScreenToData() {
  for (const ScreenRow& row : ScreenMap(*this)) {
    try {
      std::string value;
      if (auto* t = dynamic_cast<forms::TextBox*>(row.control)) value = t->Text();
      if (auto* c = dynamic_cast<forms::ComboBox*>(row.control)) value = c->Text();
      if (auto* b = dynamic_cast<forms::CheckBox*>(row.control)) value = b->Value() == 1 ? "-1" : "0";
      Set("DATA", row.table, row.column, value);
    } catch (...) {
    }
  }
}

void LocalFieldForm::DataToScreen() {
  for (const ScreenRow& row : ScreenMap(*this)) {
    try {
      const std::string value = Get("DATA", row.table, row.column);
      if (auto* t = dynamic_cast<forms::TextBox*>(row.control)) t->SetText(value);
      if (auto* c = dynamic_cast<forms::ComboBox*>(row.control)) c->SetText(value);
      if (auto* b = dynamic_cast<forms::CheckBox*>(row.control)) {
        if (value == "-1") b->SetValue(1);
        if (value == "0") b->SetValue(0);
      }
    } catch (...) {
    }
  }
}

void LocalFieldForm::TranslateAfterRead() {
  const std::string buffer = appservices::gVsReadIntoCurr == "Y" ? "CURR" : "DATA";
  for (const char* c : {"upcase", "modify_code"}) {
    const std::string v = Get(buffer, kFields, c);
    if (v == "Y") Set(buffer, kFields, c, "-1");
    if (v == "N") Set(buffer, kFields, c, "0");
  }
}

void LocalFieldForm::CheckBoxesToYN() {
  for (const char* c : {"upcase", "modify_code", "existing_record"}) {
    const std::string v = Get("DATA", kFields, c);
    if (v == "-1") Set("DATA", kFields, c, "Y");
    if (v == "0") Set("DATA", kFields, c, "N");
  }
}

int LocalFieldForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return tlcma_mc_GetRecord(read_mode, N(), related);
}

void LocalFieldForm::OpenFinder(int n) {
  const int self = N();
  if (n == 1) State().LookupTable = kDomains;
  if (n == 1) find::domfi_ss_OpenForm("tlcma_mB", self, Caption, this);
  if (n == 2) find::lotfi_ss_OpenForm("tlcma_mB", self, Caption, this);
  if (n == 3) find::rswfi_ss_OpenForm("tlcma_mB", self, Caption, this);
}

// ---- record procedures ------------------------------------------------------------

std::vector<BufferKey> LocalFieldForm::MaintainedColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : {"domain_name", "comment_text", "mod_date", "screen_label", "data_type", "char_input",
                        "decimals", "neg_pos", "justification", "upcase", "storage_type", "char_stored",
                        "access_test", "modify_code", "lov_code", "lov_table_name", "validation", "error_message",
                        "handbook_text_1", "handbook_text_2", "handbook_text_3", "handbook_text_4", "handbook_text_5",
                        "handbook_text_6", "handbook_text_7"})
    out.emplace_back(kFields, c);
  out.emplace_back(kDomains, "description");
  out.emplace_back(kLists, "description");
  return out;
}

std::vector<BufferKey> LocalFieldForm::SaveCopyColumns() const {
  std::vector<BufferKey> out;
  for (const std::string& c : FieldColumns()) out.emplace_back(kFields, c);
  out.emplace_back(kDomains, "description");
  out.emplace_back(kLists, "description");
  out.emplace_back(kDomains, "domain_name");
  out.emplace_back(kLists, "lov_table_name");
  return out;
}

std::vector<BufferKey> LocalFieldForm::ChangedByOtherColumns() const {
  std::vector<BufferKey> out;
  for (const std::string& c : FieldColumns()) out.emplace_back(kFields, c);
  return out;
}

void LocalFieldForm::ClearData() {
  for (const std::string& c : FieldColumns()) {
    if (c == "table_name" || c == "column_name") continue;
    std::string v;
    if (c == "char_input" || c == "decimals" || c == "char_stored" || c == "start_pos" || c == "upcase" ||
        c == "modify_code" || c == "view_dbkey_ind")
      v = "0";
    if (c == "validation") v = " ";
    if (c == "latest_update") v = "1858-11-17";
    Set("DATA", kFields, c, v);
  }
  Set("DATA", kDomains, "description", "");
  Set("DATA", kLists, "description", "");
  DataToScreen();
}

void LocalFieldForm::InitNewRecord() {
  static const std::pair<const char*, const char*> kDefaults[] = {
      {"data_type", "A"},       {"char_input", "1"},      {"decimals", "0"},        {"neg_pos", "P"},
      {"storage_type", "A"},    {"char_stored", "1"},     {"start_pos", "999"},     {"key_part_1", "0"},
      {"key_part_2", "0"},      {"key_part_3", "0"},      {"key_part_4", "0"},      {"key_part_5", "0"},
      {"key_part_6", "0"},      {"key_part_7", "0"},      {"key_part_8", "0"},      {"key_part_9", "0"},
      {"outside_casckey", "Y"}, {"key_incr", "N"},        {"cop_def_value", "N"},   {"echo_code", "Y"},
      {"upcase", "0"},          {"justification", "L"},   {"extra_test", "N"},      {"modify_code", "-1"},
      {"foreign_key_ref", "N"}, {"existing_record", "N"}, {"lov_code", "N"},        {"view_dbkey_ind", "1"}};
  const std::tm t = platform::LocalNow();
  const std::string yy = Two(t.tm_year), mm = Two(t.tm_mon + 1), dd = Two(t.tm_mday);
  Set("DATA", kFields, "mod_date", yy + mm + dd);
  Set("VALID", kFields, "mod_date", "Y");
  for (const auto& [column, value] : kDefaults) {
    Set("DATA", kFields, column, value);
    Set("VALID", kFields, column, "Y");
  }
  Set("DATA", kFields, "latest_update", yy + mm + dd);
  Set("VALID", kFields, "latest_update", "Y");
  const std::string order = appservices::WOLK_ReadIniString("intl", "iDate", "WIN.INI");
  if (order == "0") Set("DATA", kFields, "mod_date", mm + dd + yy);
  if (order == "1") Set("DATA", kFields, "mod_date", dd + mm + yy);
  DataToScreen();
}

void LocalFieldForm::KeepKey() { Set("SAVE", kFields, "column_name", bas__column_name.Text()); }

void LocalFieldForm::RestoreKey() { bas__column_name.SetText(Get("SAVE", kFields, "column_name")); }

void LocalFieldForm::EnableFormatFields() {
  const bool domain = !platform::Trim(bas__domain_name.Text()).empty();
  for (forms::Control* c : std::initializer_list<forms::Control*>{&bas__data_type, &bas__char_input, &bas__decimals,
                                                                  &bas__neg_pos, &bas__storage_type,
                                                                  &bas__char_stored, &bas__upcase,
                                                                  &bas__justification})
    c->SetEnabled(!domain);
  if (domain) return;
  if (bas__data_type.Text() == "A") {
    bas__decimals.SetEnabled(false);
    bas__neg_pos.SetEnabled(false);
  }
  if (bas__data_type.Text() == "N") bas__upcase.SetEnabled(false);
}

// What entering the attributes sets beside the frame's steps: the enabled
// states of the attribute controls and the extension buttons.
void LocalFieldForm::EnterAttributes() {
  EnableFormatFields();
  const bool alpha = platform::Trim(Get("DATA", kFields, "data_type")) == "A";
  bas__lov_code.SetEnabled(alpha);
  bas__lov_table_name.SetEnabled(alpha);
  if (platform::Trim(Get("DATA", kFields, "lov_code")) != "N") bas__validation.SetEnabled(false);
  if (!platform::Trim(Get("DATA", kFields, "validation")).empty()) {
    bas__lov_code.SetEnabled(false);
    bas__lov_table_name.SetEnabled(false);
  }
  for (int i = 1; i <= 3; ++i) {
    Numbered("com_ext_", i).SetEnabled(true);
    Numbered("com_ext_", i).SetVisible(true);
  }
}

// In the key area the extension buttons stay in sight, disabled.
void LocalFieldForm::KeyAreaEntered() {
  for (int i = 1; i <= 3; ++i) {
    Numbered("com_ext_", i).SetEnabled(false);
    Numbered("com_ext_", i).SetVisible(true);
  }
}

void LocalFieldForm::PopupItems() {
  if (State().FocusArea != "FLD" || !appservices::gVoMdiFrame) return;
  static const char* const kCaptions[] = {"Input Conditions...", "Validations...", "Documentation..."};
  for (int i = 1; i <= 3; ++i) {
    auto* entry =
        dynamic_cast<forms::MenuItem*>(appservices::gVoMdiFrame->Find("mtab_popup_com_ext_" + std::to_string(i)));
    if (!entry) continue;
    entry->SetEnabled(true);
    entry->Caption = kCaptions[i - 1];
    entry->SetVisible(false);
  }
}

void LocalFieldForm::AttributesEntered() {
  if (gVsKeepAttrFocus != "Y") ShowTab(0);
}

bool LocalFieldForm::AcceptExisting() {
  EnterAttributes();
  return true;
}

void LocalFieldForm::MarkNewRecord() {
  EnterAttributes();
  if (tab_attributes.SelectedIndex() != 1) tab_attributes.Select(1);
}

bool LocalFieldForm::Editing() {
  const std::string mode = platform::Trim(State().FormMode);
  return !mode.empty() && mode != "SHOW";
}

void LocalFieldForm::ShowTab(int tab) {
  if (tab_attributes.SelectedIndex() != tab + 1) {
    tab_attributes.Select(tab + 1);
  } else {
    TabClicked();
  }
}

void LocalFieldForm::SelectTab(int tab) {
  if (tab_attributes.SelectedIndex() != tab + 1) tab_attributes.Select(tab + 1);
}

void LocalFieldForm::TabClicked() {
  const int tab = tab_attributes.SelectedIndex() - 1;
  forms::Frame* const frames[] = {&attr_frame, &ext1_frame, &ext2_frame, &ext3_frame};
  for (int i = 0; i < 4; ++i) frames[i]->SetVisible(i == tab);
  if (!Editing() || Tag.empty()) return;
  if (tab == 0) Focus(bas__domain_name);
  if (tab == 1) Focus(bas__access_test);
  if (tab == 3) Focus(bas__handbook_text_1);
  if (tab != 2) return;
  if (platform::Trim(Get("DATA", kFields, "data_type")) != "A") {
    bas__lov_code.SetEnabled(false);
    bas__lov_table_name.SetEnabled(false);
    bas__validation.SetEnabled(true);
  } else {
    bas__lov_code.SetEnabled(true);
    bas__lov_table_name.SetEnabled(true);
    if (platform::Trim(Get("DATA", kFields, "lov_code")) != "N") {
      bas__validation.SetEnabled(false);
    } else {
      bas__validation.SetEnabled(true);
      if (!platform::Trim(Get("DATA", kFields, "validation")).empty()) {
        bas__lov_code.SetEnabled(false);
        bas__lov_table_name.SetEnabled(false);
      }
    }
  }
  if (!bas__lov_code.Enabled()) {
    Set("DATA", kFields, "lov_code", "N");
    bas__lov_code.SetText("N");
    Set("DATA", kFields, "lov_table_name", "");
    bas__lov_table_name.SetText("");
    SR02_description.SetText("");
  }
  if (!bas__validation.Enabled()) {
    Set("DATA", kFields, "validation", " ");
    bas__validation.SetText(" ");
  }
  if (bas__lov_code.Enabled()) {
    Focus(bas__lov_code);
  } else if (bas__validation.Enabled()) {
    Focus(bas__validation);
  }
}

void LocalFieldForm::Func2Click() {
  if (bas__lov_code.Text() == "N") {
    forms::MsgBox("Not available when Usage is 'N'.", forms::vbOKOnly, design::gVsAppTitle);
    return;
  }
  bas__lov_table_name.SetEnabled(true);
  State().LookupTable = kLists;
  FunctionButton(2);
  bas__lov_table_name.SetEnabled(true);
  Focus(bas__lov_table_name);
}

bool LocalFieldForm::SaveChecks(const std::string& mode) {
  const std::string type = bas__data_type.Text();
  const bool domain = !platform::Trim(bas__domain_name.Text()).empty();
  const std::string store = bas__storage_type.Text(), stored = bas__char_stored.Text();
  const std::string usage = bas__lov_code.Text();
  auto fail = [this](const std::string& message, int tab, forms::Control& c) {
    Refuse(message);
    ShowTab(tab);
    Focus(c);
    return false;
  };
  if (type == "D" && !domain) return fail("Data type 'D' requires Domain with date format.", 0, bas__domain_name);
  if (!domain) {
    if (std::string m = StorageRefusal(type, store); !m.empty()) return fail(m, 0, bas__storage_type);
    if (std::string m = StoredCharsRefusal(store, stored); !m.empty()) return fail(m, 0, bas__char_stored);
  }
  if (type == "A" && !platform::Trim(bas__validation.Text()).empty() && usage != "N")
    return fail("Validation string must be empty when ComboBox usage is activated.", 2, bas__lov_code);
  if (type != "A" && (!bas__lov_table_name.Text().empty() || usage != "N"))
    return fail("ComboBox usage requires column datatype 'A'.", 2, bas__validation);
  if (usage != "N") {
    CallGetRecord("READ_RELATED", kLists);
    if (design::gVsIoStatus != appservices::kIoSuccess) return fail("Combo Box not found.", 2, bas__lov_table_name);
  }
  if (mode == "INSERT") {
    ScreenToData();
    for (const char* c : {"column_name", "char_input", "char_stored"}) {
      if (Get("VALID", kFields, c) != "Y") {
        Refuse("Check all fields for valid input");
        FocusBack();
        return false;
      }
    }
  }
  return true;
}

int LocalFieldForm::SaveRecordData(const std::string& mode) { return tlcma_mc_SaveRecord(mode, N()); }

int LocalFieldForm::DeleteRecordData() { return tlcma_mc_DeleteRecord(N()); }

void LocalFieldForm::RefreshManager() { project_manager::design_tviews().RefreshDMDetail("LOCALFIELDS"); }

bool LocalFieldForm::DeleteAllowed() {
  std::string kind = " ", module = " ", panel = " ", allowed = "Y";
  const int rc = appservices::CallDataProcedure("ChkDel", [&] {
    const int r = tlcma_mc_ChkDel(N(), kind, module, panel, allowed);
    return r;
  });
  // A check that failed in the database has shown its message; nothing is
  // deleted while the uses of the field are unknown.
  if (rc != 0) return false;
  if (design::gVsIoStatus == "UNEXP_ERROR") Refuse("Unexpected error: " + design::gVsIoStatus);
  // The check leaves "NOT_FOUND"; a status of success is no answer of it
  // (a middleware that ran nothing), and the field is not deleted.
  if (design::gVsIoStatus == appservices::kIoSuccess) allowed = "N";
  if (allowed == "Y") return true;
  std::string message =
      "Deletion of workspace field " + Get("DATA", kFields, "column_name") + " is not allowed.\n\n";
  if (kind == "QVD_SCREEN_FIELDS" || kind == "QVD_SCREEN_FLDPAN") message += "Used in form, module " + module + ".";
  Refuse(message);
  return false;
}

// ---- field checks -----------------------------------------------------------------

bool LocalFieldForm::Changed(forms::Control& c) {
  std::string now;
  if (auto* t = dynamic_cast<forms::TextBox*>(&c)) now = t->Text();
  if (auto* t = dynamic_cast<forms::ComboBox*>(&c)) now = t->Text();
  if (auto* b = dynamic_cast<forms::CheckBox*>(&c)) now = b->Value() == 1 ? "True" : "False";
  if (now == appservices::gVsFocusValue) return false;
  ScreenToData();
  return true;
}

bool LocalFieldForm::DomainNamed() { return !platform::Trim(Get("DATA", kFields, "domain_name")).empty(); }

std::string LocalFieldForm::CheckName() {
  if (platform::Trim(bas__column_name.Text()).empty()) return "Column Name is Mandatory.";
  std::string reserved = "N";
  tlcma_mc_ChkReservedWord(N(), bas__column_name.Text(), reserved);
  if (reserved == "Y") Refuse("Avoid Reserved Word as Column Name.");
  return "";
}

std::string LocalFieldForm::CheckDomain() {
  const std::string text = bas__domain_name.Text();
  if (!platform::Trim(text).empty() && text != appservices::gVsFocusValue) {
    CallGetRecord("READ_RELATED", kDomains);
    if (design::gVsIoStatus != appservices::kIoSuccess) return "Domain must exist in the database.";
  }
  if (platform::Trim(bas__domain_name.Text()).empty()) SR01_description.SetText("");
  EnableFormatFields();
  return "";
}

std::string LocalFieldForm::CheckDate() {
  return appservices::IsShortDate(bas__mod_date.Text()) ? "" : "Invalid date";
}

std::string LocalFieldForm::CheckDataType() {
  if (Changed(bas__data_type) && DomainNamed()) return "Field is protected from input";
  if (!InList(bas__data_type)) return "Alpha (A), Numeric (N), Date (D).";
  const std::string type = bas__data_type.Text();
  if (type == "A") {
    bas__decimals.SetEnabled(false);
    bas__neg_pos.SetEnabled(false);
    bas__upcase.SetEnabled(true);
  } else if (type == "N") {
    bas__decimals.SetEnabled(true);
    bas__neg_pos.SetEnabled(true);
    bas__upcase.SetEnabled(false);
  }
  if (type == "D" && bas__domain_name.Text().empty()) {
    refusal_keeps_value_ = true;
    return "Data type 'D' requires Domain with date format.";
  }
  return "";
}

std::string LocalFieldForm::CheckStorageType() {
  if (Changed(bas__storage_type) && DomainNamed()) return "Field is protected from input";
  if (!InList(bas__storage_type)) return "Alpha, Integer, Time, Floating, Varying.";
  return StorageRefusal(bas__data_type.Text(), bas__storage_type.Text());
}

std::string LocalFieldForm::CheckCharInput() {
  bool positive = false;
  if (!Numeric(bas__char_input.Text(), positive)) return "Invalid numeric data";
  if (Changed(bas__char_input) && DomainNamed()) return "Field is protected from input";
  if (!positive) return "Enter number of input characters.";
  return "";
}

std::string LocalFieldForm::CheckCharStored() {
  bool positive = false;
  const std::string text = bas__char_stored.Text();
  if (!Numeric(text, positive)) return "Invalid numeric data";
  if (Changed(bas__char_stored) && DomainNamed()) return "Field is protected from input";
  if (!positive) return "Enter number of storage characters.";
  return StoredCharsRefusal(bas__storage_type.Text(), text);
}

std::string LocalFieldForm::CheckDecimals() {
  bool positive = false;
  if (!Numeric(bas__decimals.Text(), positive)) return "Invalid numeric data";
  if (Changed(bas__decimals) && (Get("DATA", kFields, "data_type") != "N" || DomainNamed()))
    return "Field is protected from input";
  return "";
}

std::string LocalFieldForm::CheckSign() {
  if (Changed(bas__neg_pos) && (Get("DATA", kFields, "data_type") != "N" || DomainNamed()))
    return "Field is protected from input";
  if (!InList(bas__neg_pos)) return "Positive (P) or Negative (N).";
  return "";
}

std::string LocalFieldForm::CheckJustification() {
  if (Changed(bas__justification) && DomainNamed()) return "Field is protected from input";
  if (!InList(bas__justification)) return "Left (L) or Right (R)";
  return "";
}

std::string LocalFieldForm::CheckUpcase() {
  if (Changed(bas__upcase) && (Get("DATA", kFields, "data_type") == "N" || DomainNamed()))
    return "Field is protected from input";
  return "";
}

std::string LocalFieldForm::CheckAccessTest() {
  Changed(bas__access_test);
  int ok = 0;
  std::string message;
  appservices::bldrCheckCondition(ConditionText(bas__access_test.Text()), "2", ok, message);
  return ok == 0 ? message : "";
}

std::string LocalFieldForm::CheckLovCode() {
  Changed(bas__lov_code);
  if (!InList(bas__lov_code)) return "Yes (Y), No (N) or Option Buttons (O).";
  if (bas__lov_code.Text() == "N") {
    bas__lov_table_name.SetEnabled(false);
    bas__validation.SetEnabled(true);
    Set("DATA", kFields, "lov_table_name", "");
    bas__lov_table_name.SetText("");
    SR02_description.SetText("");
  } else {
    bas__validation.SetEnabled(false);
    bas__lov_table_name.SetEnabled(true);
  }
  return "";
}

std::string LocalFieldForm::CheckLovTable() {
  if (bas__lov_code.Text() == "N") return "";
  ScreenToData();
  if (platform::Trim(Get("DATA", kFields, "lov_table_name")).empty()) return "";
  CallGetRecord("READ_RELATED", kLists);
  return design::gVsIoStatus == appservices::kIoSuccess ? "" : "Combo Box not found.";
}

std::string LocalFieldForm::CheckValidation() {
  if (Changed(bas__validation) && Get("DATA", kFields, "lov_code") != "N") return "Field is protected from input";
  int ok = 0;
  std::string message;
  appservices::bldrCheckCondition(ConditionText(bas__validation.Text()), "1", ok, message);
  if (ok == 0) return message;
  if (!platform::Trim(bas__validation.Text()).empty() || platform::Trim(Get("DATA", kFields, "data_type")) != "A") {
    bas__lov_code.SetEnabled(false);
    bas__lov_table_name.SetEnabled(false);
  } else if (bas__lov_code.Text() == "N") {
    bas__lov_code.SetEnabled(true);
    bas__lov_table_name.SetEnabled(false);
  } else {
    bas__lov_code.SetEnabled(true);
    bas__lov_table_name.SetEnabled(true);
  }
  return "";
}

}  // namespace local_fields
