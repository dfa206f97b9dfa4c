#include "design/builder/columns/column_form.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/condition_check.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/find/finders.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace columns {

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::FieldRules;

namespace {

std::string HelpLine(int i) { return "handbook_text_" + std::to_string(i); }

std::vector<appservices::BufferKeySpec> Keys() {
  std::vector<appservices::BufferKeySpec> keys = {{"tmp", "CurrTable", "D"}};
  for (const std::string& c : ColumnRecord()) keys.push_back({kFields, c, "DSCV"});
  keys.push_back({kDomains, "description", "DSV"});
  keys.push_back({kLists, "description", "DSV"});
  keys.push_back({kDomains, "domain_name", "DSV"});
  keys.push_back({kLists, "lov_table_name", "DSV"});
  for (const std::string& c : DomainAttributes()) keys.push_back({kDomains, c, "D"});
  return keys;
}

void SafeFocus(forms::Control& c) {
  try {
    c.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

std::string ControlText(forms::Control& c) {
  if (auto* t = dynamic_cast<forms::TextBox*>(&c)) return t->Text();
  if (auto* b = dynamic_cast<forms::ComboBox*>(&c)) return b->Text();
  if (auto* k = dynamic_cast<forms::CheckBox*>(&c)) return k->Value() == forms::vbChecked ? "True" : "False";
  return "";
}

bool Numeric(const std::string& text) {
  const std::string t = platform::Trim(text);
  if (t.empty()) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool InList(const forms::ComboBox& box) {
  for (int i = 0; i < box.ListCount(); ++i)
    if (box.List(i) == box.Text()) return true;
  return false;
}

bool NameLetter(char c) {
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u == '_' || (u >= 'A' && u <= 'Z');
}

// Upper-cases the text as it is typed, the caret kept.
template <class Box>
void KeepUpper(Box& box) {
  box.Change += [&box] {
    const int caret = box.SelStart();
    const std::string upper = platform::ToUpperText(box.Text());
    if (upper == box.Text()) return;
    box.SetText(upper);
    box.SetSelStart(caret);
  };
}

}  // namespace

const std::vector<std::string>& ColumnRecord() {
  // The stored columns, the view indicator under its one buffer name.
  static const std::vector<std::string> record = [] {
    std::vector<std::string> c = design::FieldColumns();
    for (std::string& name : c)
      if (name.size() > 10 && name.compare(name.size() - 10, 10, "_dbkey_ind") == 0) name = "view_dbkey_ind";
    return c;
  }();
  return record;
}

const std::vector<std::string>& DomainAttributes() {
  static const std::vector<std::string> a = {"data_type",    "char_input", "decimals",      "neg_pos",
                                             "storage_type", "upcase",     "justification", "char_stored"};
  return a;
}

// ---- support module -----------------------------------------------------------

appservices::MaintenanceSupport& colma_ms() {
  static appservices::MaintenanceSupport* support = [] {
    auto* s = new appservices::MaintenanceSupport("colma_mB", Keys(), [] { return std::make_unique<ColumnForm>(); });
    s->SetSlotKeepsState(true);
    appservices::RegisterFindCaller("colma_mB", {colma_ms_DisableForm, colma_ms_ReturnFromFind});
    return s;
  }();
  return *support;
}

ColumnForm& colma_mB(int n) {
  const auto& form = colma_ms().mVoForms.at(static_cast<std::size_t>(n));
  // A slot without its window (the explorer's, or one not yet shown).
  if (!form) throw std::out_of_range("no column window " + std::to_string(n));
  return static_cast<ColumnForm&>(*form);
}

void colma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  // The field of the calling window that loses the focus is not checked.
  appservices::gVsSkipFieldCheck = "Y";
  colma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

std::string colma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return colma_ms().GetBufferValue(buffer, table, column, n);
}

std::string colma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return colma_ms().SetBufferValue(buffer, table, column, n, value);
}

int colma_ms_AddBufferSlot() {
  return colma_ms().AddDataSlot(
      {{kFields, "table_name"}, {kFields, "column_name"}, {kFields, "col_name_long"}, {"tmp", "CurrTable"}});
}

void colma_ms_DisableForm(const std::string& /*child*/, int /*child_n*/, const std::string& caller, int caller_n) {
  if (caller != "colma_mB") return;
  try {
    colma_mB(caller_n).SetEnabled(false);
  } catch (...) {
  }
}

void colma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (caller != "colma_mB") return;
  try {
    if (appservices::gVsFindOk != "N") {
      if (child == "domfi_sB") {
        appservices::gVsFindReturned = "Y";
        colma_ms_SetBufferValue("DATA", kFields, "domain_name", caller_n,
                                find::domfi_ss_GetBufferValue("CURR", kDomains, "domain_name", child_n));
      } else if (child == "lotfi_sB") {
        appservices::gVsFindReturned = "Y";
        colma_ms_SetBufferValue("DATA", kFields, "lov_table_name", caller_n,
                                find::lotfi_ss_GetBufferValue("CURR", kLists, "lov_table_name", child_n));
      }
    }
    ColumnForm& form = colma_mB(caller_n);
    try {
      form.SetEnabled(true);
    } catch (...) {
    }
    try {
      form.SetFocus();
    } catch (...) {
    }
    form.DataToScreen();
  } catch (...) {
  }
}

void InstallColumnProcedures() {
  dictionary_manager::gColumnProcedures = {
      [](const std::string& caller, int index, const std::string& caption, forms::Form* form) {
        colma_ms_OpenForm(caller, index, caption, form);
      },
      [] { return colma_ms_AddBufferSlot(); },
      [](const std::string& buffer, const std::string& table, const std::string& column, int n,
         const std::string& value) { return colma_ms_SetBufferValue(buffer, table, column, n, value); },
      [](int n, ColumnUse& use) { return colma_mc_ChkDel(n, use); },
      [](int n) { return colma_mc_DeleteRecord(n); }};
}

std::string ColumnDeleteReason(const ColumnUse& use) {
  const std::string& c = use.code;
  if (c == "QVD_SCREEN_FLDPAN") return "Used in screen, module " + use.module + " , panel " + use.panel + ".";
  if (c == "QVD_LIBDEF_UNITYKEYS") return "Used as foreign key in table " + use.target + ".";
  return dictionary_manager::ColumnUseReason(use);
}

// ---- the window -------------------------------------------------------------

namespace {
// The client area's width, as its size marker gives it.
constexpr int kWidth = 8535;
// The captions of the Input Conditions and Validations pages, and a field
// there that reaches to the page's right edge: room for a full condition in
// capitals.
constexpr int kExtCaption = 2000;
constexpr int kLongField = kWidth - 120 - (120 + kExtCaption + 30) - 120;
}  // namespace

ColumnForm::ColumnForm() : TemplateForm("colma_mB", "Maintain Table Column", colma_ms()) {
  for (int i = 1; i <= 7; ++i) {
    auto box = std::make_unique<forms::TextBox>(this, "bas__handbook_text_" + std::to_string(i));
    bas__handbook_text[static_cast<std::size_t>(i - 1)] = box.get();
    owned_.push_back(std::move(box));
  }
  for (forms::Frame* f : {&ext1_frame, &ext2_frame, &ext3_frame, &frameStore, &frameData, &frameCombo, &frameFKey})
    PopupOnRightPress(*f);
  // The pointer over a page's frame shows the window's status text again.
  for (forms::Frame* f : {&ext1_frame, &ext2_frame, &ext3_frame})
    f->MouseMove += [this](int, int, forms::Twips, forms::Twips) { MovedOverStatus(); };
  tab_attributes.Add("Attributes", "Attributes");
  tab_attributes.Add("InputConditions", "Input Conditions");
  tab_attributes.Add("Validations", "Validations");
  tab_attributes.Add("FieldLevelHelp", "Field Level Help");
  tab_attributes.Move(60, 720, kWidth - 120, 330);
  key_frame.Width = kWidth - 120;
  com_guide.Left = key_frame.Width - 1380;
  shape_size_wh.Move(45, 4935, kWidth, 240);
  shape_size_wh_alt.Move(30, 4950, kWidth, 240);
  shape_size_tl.Move(90, 4935, 1455, 240);
  shape_size_tl_called.Move(90, 4935, 1005, 240);
  for (forms::Shape* s : {&shape_size_wh, &shape_size_wh_alt, &shape_size_tl, &shape_size_tl_called})
    s->SetVisible(false);
  tab_attributes.TabStop = false;
  t_column_name.SetContainer(&key_frame);
  bas__column_name.SetContainer(&key_frame);
  bas__table_name.SetContainer(&key_frame);
  t_column_name.Caption = "Column Name:";
  t_column_name.Move(120, 300, 1400, 240);
  bas__column_name.Move(1600, 240, 2000, 300);
  bas__table_name.SetVisible(false);
  bas__table_name.SetEnabled(false);
  bas__table_name.TabStop = false;
  // The pages below the tab strip take the window's width, as high as the
  // window's size leaves them (LayOutClientArea).
  for (forms::Frame* f : {&attr_frame, &ext1_frame, &ext2_frame, &ext3_frame}) f->Move(60, 1080, kWidth - 120, 2160);
  attr_frame.Caption.clear();
  ext1_frame.Caption = "Input Conditions";
  ext2_frame.Caption = "Validations";
  ext3_frame.Caption = "Field Level Help";
  frameData.Caption = "Data Input/Output";
  frameStore.Caption = "Data Storage";
  frameCombo.Caption = "ComboBox / OptionButton ";
  frameFKey.Caption = "Foreign Key Info";
  frameData.SetContainer(&attr_frame);
  frameStore.SetContainer(&attr_frame);
  frameCombo.SetContainer(&ext2_frame);
  frameFKey.SetContainer(&ext2_frame);
  // On the Attributes page the domain's row runs across the page; below
  // it the column's texts with the storage frame under them on the left,
  // the input/output frame on the right, and the database's name of the
  // column under them all. On the Validations page the combo box's usage
  // above its name and description, the foreign key below. Each field
  // shows a value of its full length whole.
  frameData.Move(attr_frame.Width - 120 - 3240, 540, 3240, 1500);
  frameStore.Move(120, 1545, 4530, 600);
  frameCombo.Move(120, 240, kWidth - 360, 960);
  frameFKey.Move(120, 1980, kWidth - 360, 590);
  for (auto* c : std::initializer_list<forms::Control*>{&bas__domain_name, &SR01_description, &bas__comment_text,
                                                         &bas__mod_date, &bas__screen_label, &bas__col_name_long})
    c->SetContainer(&attr_frame);
  for (auto* c : std::initializer_list<forms::Control*>{&bas__data_type, &bas__char_input, &bas__decimals,
                                                         &bas__neg_pos, &bas__justification, &bas__upcase})
    c->SetContainer(&frameData);
  bas__storage_type.SetContainer(&frameStore);
  bas__char_stored.SetContainer(&frameStore);
  for (auto* c : std::initializer_list<forms::Control*>{&bas__def_value, &bas__access_test, &bas__deletion_test,
                                                         &bas__modify_code})
    c->SetContainer(&ext1_frame);
  bas__lov_code.SetContainer(&frameCombo);
  bas__lov_table_name.SetContainer(&frameCombo);
  SR02_description.SetContainer(&frameCombo);
  bas__validation.SetContainer(&ext2_frame);
  bas__error_message.SetContainer(&ext2_frame);
  bas__target_table.SetContainer(&frameFKey);
  bas__existing_record.SetContainer(&frameFKey);
  for (forms::TextBox* b : bas__handbook_text) b->SetContainer(&ext3_frame);
  const std::pair<forms::TextBox*, int> lengths[] = {
      {&bas__column_name, 15}, {&bas__domain_name, 15},    {&bas__comment_text, 25}, {&bas__mod_date, 6},
      {&bas__screen_label, 25}, {&bas__char_input, 3},     {&bas__decimals, 1},      {&bas__char_stored, 5},
      {&bas__col_name_long, 31}, {&bas__def_value, 37},    {&bas__access_test, 60},  {&bas__deletion_test, 10},
      {&bas__lov_table_name, 20}, {&bas__validation, 60},  {&bas__error_message, 40}, {&bas__target_table, 20}};
  for (auto [box, length] : lengths) box->MaxLength = length;
  for (forms::TextBox* b : bas__handbook_text) b->MaxLength = 60;
  SR01_description.SetEnabled(false);
  SR02_description.SetEnabled(false);
  bas__target_table.SetEnabled(false);
  bas__upcase.Caption = "Uppercase";
  bas__modify_code.Caption = "Changeable";
  bas__existing_record.Caption = "Check record exist";
  for (int i = 1; i <= 3; ++i) Func(i).Caption = i == 3 ? "Reserved  W&ords..." : "...";
  // Reserved Words stands in the row of command buttons, after Help.
  pan_comm.SetVisible(false);
  for (forms::CommandButton* b : {&com_save, &com_delete, &com_close, &com_helpF1}) b->SetContainer(&pan_comm_2);
  Func(3).SetContainer(&pan_comm_2);
  Func(3).Move(com_helpF1.Left + com_helpF1.Width + 60, com_helpF1.Top, 1560, com_helpF1.Height);
  Numbered("com_ext_", 1).Caption = "&Input Conditions...";
  Numbered("com_ext_", 2).Caption = "V&alidations...";
  Numbered("com_ext_", 3).Caption = "&Field Level Help...";
  // Each field with its caption on its left, a row a field: the fields of
  // a page's own area in one column of wide captions, those of the small
  // frames in narrow columns.
  appservices::PlaceFields({
      {&t_domain_name, &bas__domain_name, "Domain:", &attr_frame, 120, 150, 2250, 1950, 300},
      {&t_comment_text, &bas__comment_text, "Comment:", &attr_frame, 120, 540, 2250, 2550, 300},
      {&t_mod_date, &bas__mod_date, "Date:", &attr_frame, 120, 855, 2250, 800, 300},
      {&t_screen_label, &bas__screen_label, "Default Screen Label:", &attr_frame, 120, 1170, 2250, 2550, 300},
      {&t_col_name_long, &bas__col_name_long, "Column Name (Database):", &attr_frame, 120, 2235, 2250, 3150, 300},
      {&t_data_type, &bas__data_type, "Datatype:", &frameData, 120, 260, 1150, 500, 270},
      {&t_char_input, &bas__char_input, "Char:", &frameData, 120, 545, 1150, 500, 270},
      {&t_decimals, &bas__decimals, "Dec:", &frameData, 1850, 545, 400, 450, 270},
      {&t_neg_pos, &bas__neg_pos, "Sign:", &frameData, 120, 830, 1150, 500, 270},
      {&t_justification, &bas__justification, "Justification:", &frameData, 120, 1115, 1150, 500, 270},
      {&t_storage_type, &bas__storage_type, "Store Type:", &frameStore, 120, 260, 1150, 500, 270},
      {&t_char_stored, &bas__char_stored, "Char:", &frameStore, 2300, 260, 480, 700, 270},
      {&t_def_value, &bas__def_value, "Fixed Default Value:", &ext1_frame, 120, 300, kExtCaption, kLongField, 300},
      {&t_access_test, &bas__access_test, "Enabled Condition:", &ext1_frame, 120, 615, kExtCaption, kLongField, 300},
      {&t_deletion_test, &bas__deletion_test, "Delete Condition:", &ext1_frame, 120, 930, kExtCaption, 1200, 300},
      {&t_lov_code, &bas__lov_code, "ComboBox Usage:", &frameCombo, 120, 260, 1500, 550, 270},
      {&t_lov_table_name, &bas__lov_table_name, "Name:", &frameCombo, 120, 600, 1500, 2400, 270},
      {&t_validation, &bas__validation, "Validation:", &ext2_frame, 120, 1290, kExtCaption, kLongField, 300},
      {&t_error_message, &bas__error_message, "Error Message:", &ext2_frame, 120, 1605, kExtCaption, kLongField, 300},
      {&t_target_table, &bas__target_table, "Table:", &frameFKey, 120, 260, 600, 2400, 270}});
  // Each look-up button beside the field it looks up, the description of
  // what it found beside the button.
  SR01_description.Move(4710, 150, attr_frame.Width - 120 - 4710, 300);
  SR02_description.Move(4410, 600, frameCombo.Width - 120 - 4410, 270);
  Func(1).SetContainer(&attr_frame);
  Func(1).Move(4410, 150, 240, 300);
  Func(2).SetContainer(&frameCombo);
  Func(2).Move(4110, 600, 240, 270);
  bas__upcase.Move(1850, 830, 1280, 270);
  bas__modify_code.Move(120 + kExtCaption + 30, 1245, 1800, 300);
  bas__existing_record.Move(3300, 260, 2200, 270);
  for (int i = 0; i < 7; ++i) bas__handbook_text[static_cast<std::size_t>(i)]->Move(120, 240 + 270 * i, 6500, 255);
  int tab = 0;
  std::vector<forms::Control*> order = {&bas__column_name,  &bas__domain_name,   &bas__comment_text,
                                        &bas__mod_date,     &bas__screen_label,  &bas__data_type,
                                        &bas__char_input,   &bas__decimals,      &bas__neg_pos,
                                        &bas__justification, &bas__upcase,       &bas__storage_type,
                                        &bas__char_stored,  &bas__col_name_long, &bas__def_value,
                                        &bas__access_test,  &bas__deletion_test, &bas__modify_code,
                                        &bas__lov_code,     &bas__lov_table_name, &bas__validation,
                                        &bas__error_message};
  for (forms::TextBox* b : bas__handbook_text) order.push_back(b);
  for (forms::Control* c : {static_cast<forms::Control*>(&com_first), static_cast<forms::Control*>(&com_prev),
                            static_cast<forms::Control*>(&com_next), static_cast<forms::Control*>(&com_last),
                            static_cast<forms::Control*>(&Func(1)), static_cast<forms::Control*>(&Func(2)),
                            static_cast<forms::Control*>(&com_save), static_cast<forms::Control*>(&com_delete),
                            static_cast<forms::Control*>(&com_close), static_cast<forms::Control*>(&com_helpF1),
                            static_cast<forms::Control*>(&Func(3))})
    order.push_back(c);
  for (forms::Control* c : order) c->TabIndex = tab++;
  // Every other control comes after the fields and buttons.
  for (forms::Control* c : Controls())
    if (std::find(order.begin(), order.end(), c) == order.end()) c->TabIndex = tab++;

  // ---- the fields, their help and their rules ----
  auto field = [this](forms::Control& c, const std::string& label, std::array<std::string, 7> help, const char* flags,
                      std::function<std::string()> check = nullptr, const char* column = nullptr,
                      const char* lookup = "", bool key = false) {
    FieldRules f;
    f.control = &c;
    f.help_label = label;
    f.help = std::move(help);
    f.func_flags = std::string(flags) + "NNNNN";
    f.key_field = key;
    if (check)
      f.check = [this, check = std::move(check)] {
        refused_page_ = -1;
        return check();
      };
    if (column) f.valid = {kFields, column};
    f.refocus_on_fail = true;
    // The field's page comes back once its value at entry is in place.
    f.on_refuse = [this] { ShowRefusedPage(); };
    // The key field offers no look-up: its entry clears the table of the
    // field before, ahead of the question of leaving a changed record.
    f.own_lookup_table = key;
    AddField(f);
    const std::string table = lookup;
    if (!key) c.GotFocus += [this, table] { State().LookupTable = table; };
    // The last field of the instance carries its field key.
    c.GotFocus += [&c] { c.Tag = "colma_mf_" + c.name(); };
  };
  field(bas__column_name, "Column Name",
        {"Column name. Maximum 15 characters.", "Together with Table Name this is the complete identifier for the column.",
         "Column name should not be the same as Table Name.", "If Column name is greater than 15 characters,",
         "use short name here and enter full name in field 'Column Name (Database)'."},
        "NNY", [this] { return CheckColumnName(); }, "column_name", "", true);
  // After the messages of the Delete command the focus goes to the default
  // button.
  com_delete.GotFocus += [this] { appservices::gVoFocusField = &com_default; };
  // A command button that takes the focus keeps it after its help and
  // messages (a refused save or close, the end of the records); Escape
  // hands it to the default button.
  for (forms::CommandButton* b : {&com_save, &com_first, &com_prev, &com_next, &com_last, &com_default,
                                  &com_attributes, &com_help, &com_close, &com_undo, &Numbered("com_ext_", 1),
                                  &Numbered("com_ext_", 2), &Numbered("com_ext_", 3), &Func(1), &Func(2), &Func(3)})
    b->GotFocus += [b] { appservices::gVoFocusField = b; };
  com_escape.GotFocus += [this] { appservices::gVoFocusField = &com_default; };
  com_show_calling_form.GotFocus += [this] { appservices::gVoFocusField = &com_show_calling_form; };
  // Like the domain look-up, a mouse press on the other two look-up buttons
  // skips the check of the field that loses the focus to them.
  for (int i = 2; i <= 3; ++i)
    Func(i).MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
  field(bas__domain_name, "Domain",
        {"Domain name of a connected domain. Domain is not required.",
         "The following information is used from the domain definition", "and cannot be altered for the column: ",
         "Datatype, Char, Dec, Sign, Justification, Uppercase, Store Type and Char.",
         "When modifying a domain, this information is automatically updated for all columns connected to this "
         "domain."},
        "YNY", [this] { return CheckDomain(); }, "domain_name", kDomains);
  // The domain's value at entry is taken after the entry showed the record.
  bas__domain_name.GotFocus += [this] { appservices::gVsFieldValueAtFocus = bas__domain_name.Text(); };
  field(bas__comment_text, "Comment",
        {"Brief description.",
         "During insert the description defined in the connected domain is used as a default value."},
        "YNY");
  field(bas__mod_date, "Date", {"Latest date when the column definition was modified."}, "YNY",
        [this] { return CheckModDate(); }, "mod_date");
  field(bas__screen_label, "Screen Label", {"Default screen label. Used when creating forms."}, "YNY");
  field(bas__data_type, "Data Input/Output, Datatype",
        {"Data Type. A = alphanumeric, N = numeric, D = date.",
         "Date requires an input/output format, connected to a domain."},
        "YNY", [this] { return CheckDataType(); }, "data_type");
  field(bas__char_input, "Data Input/Output, Char",
        {"Number of characters on forms.",
         "For numeric columns minussign and decimals should be included in stated number of characters.",
         "Decimal point is automatically added."},
        "YNY", [this] { return CheckLength(bas__char_input, "Enter number of input characters."); }, "char_input");
  field(bas__decimals, "Data Input/Output, Dec",
        {"Number of decimals if numeric data type.", "Column will be stored with SCALE."}, "YNY",
        [this] { return CheckDecimals(); }, "decimals");
  field(bas__neg_pos, "Data Input/Output, Sign",
        {"Positive or negative numbers if numeric datatype.", "P = only positive numbers are allowed",
         "N = both positive and negative numbers are allowed"},
        "YNY", [this] { return CheckCode(bas__neg_pos, true, "Positive (P) or Negative (N)."); }, "neg_pos");
  field(bas__justification, "Data Input/Output, Justification",
        {"Justification. L = left, R = right.", "Cannot be altered if the column is connected to a domain."}, "YNY",
        [this] { return CheckCode(bas__justification, false, "Left (L) or Right (R)"); }, "justification");
  field(bas__upcase, "Data Input/Output, Uppercase",
        {"Checked = the column value will be uppercased.", "Cannot be altered if the column is connected to a domain."},
        "YNY", [this] { return CheckUpcase(); }, "upcase");
  field(bas__storage_type, "Data Storage, Store Type",
        {"Storage type. A = Alpha, I = Integer, F = Floating,", "V = Varying, D= Date+Time.",
         "If datatype = N only storagetype I or F are allowed.", "If datatype = A only storagetype A or V are allowed.",
         "If datatype = D only storagetype A or T are allowed."},
        "YNY", [this] { return CheckStorageType(); }, "storage_type");
  field(bas__char_stored, "Data Storage, Char",
        {"Number of characters to be stored.", "For storage type = I value 2, 4 or 8 are allowed.",
         "For storage type = F value 4 or 8 are allowed.", "For storage type = T (date), only 8 are allowed.",
         "2=word (2 byte), 4=longword (4 byte), 8=quadword (8 byte)."},
        "YNY", [this] { return CheckLength(bas__char_stored, "Enter number of storage characters."); },
        "char_stored");
  field(bas__col_name_long, "Column Name (Database)",
        {"Column Name used in ZRN and in the database.", "Should be used only when the column name exceeds 15",
         "characters, which is the upper limit for a column name in", " the Builder.",
         "If no column name is entered in this field, the 15 long",
         "column name used in the Builder, is also used in ZRN and database updates."},
        "YNY", [this] { return CheckColNameLong(); }, "col_name_long");
  field(bas__def_value, "Fixed Default Value",
        {"Default value for the column, when new records are inserted.",
         "E.g. 15 if the column is numeric or 'ABC' if alphanumeric.",
         "If the first character is @, a value from another table's", "column is used as default. E.g. @CUSTOMER.CU_NAME.",
         "The other table must be related to the source table by a", "foreign key connection.",
         "TODAY means current date, for date columns."},
        "NNN", [this] { return CheckDefValue(); }, "def_value");
  field(bas__access_test, "Enabled condition",
        {"Condition to reach inputfield (space = no restrictions).",
         ">  = greater than        < = less than        = = equal to", "!> = not greater than   != = not equal to",
         "!< = not less than       / = or               & = and", "$  = space               @ = before columnname",
         "E.g: @ITEM.CODE='S' means that field input is allowed if", "     the value of column CODE in table ITEM is 'S'."},
        "NNN", [this] { return CheckCondition(bas__access_test, "2"); }, "access_test");
  field(bas__deletion_test, "Delete Condition",
        {"The value entered will prevent deletion of a record in the",
         "table if the column's current value is as stated.",
         "E.g. ='SPECIAL' if alphanumeric column or !=0 if numeric."},
        "NNN", [this] { return CheckCondition(bas__deletion_test, "3"); }, "deletion_test");
  field(bas__modify_code, "Changeable",
        {"Whether the column is modifiable during update operation.",
         "N means that a value can be entered only during insert.",
         "Is not relevant for columns defined as part of the primary", "key."},
        "NNN");
  field(bas__lov_code, "ComboBox Usage",
        {"N = no, ComboBox not used.", "Y = yes, validation against a ComboBox will be performed. ",
         "O = yes, the ComboBox values will result in a group of Option Buttons."},
        "NNN", [this] { return CheckLovCode(); }, "lov_code");
  field(bas__lov_table_name, "Combo Box Name", {"Name of the Combo Box."}, "NYN",
        [this] { return CheckLovTableName(); }, "lov_table_name", kLists);
  field(bas__validation, "Validation",
        {"Whether validation should be done after entering a value to", "the column's input field, space=no validation.",
         "'>'  = greater than, '<' = less than, '=' = equal", "'!>' = not greater than (less or equal), '!=' = not equal",
         "'!<' = not less than (greater or equal)", "'/'  = or, '&' = and, '$' = space",
         "Eg: =A/=B means allowed values are 'A' or 'B'."},
        "NNN", [this] { return CheckValidation(); }, "validation");
  field(bas__error_message, "Error Message", {"Error message to be displayed, if input value not correct."}, "NYN");
  for (int i = 1; i <= 7; ++i)
    field(*bas__handbook_text[static_cast<std::size_t>(i - 1)], "Field Level Help, Line " + std::to_string(i),
          {"Online help text, line " + std::to_string(i) + "."}, "NNN");

  // ---- input filters ----
  KeepUpper(bas__column_name);
  for (forms::TextBox* b : {&bas__domain_name, &bas__lov_table_name, &bas__target_table, &bas__access_test,
                            &bas__deletion_test})
    KeepUpper(*b);
  const std::pair<forms::ComboBox*, const char*> codes[] = {{&bas__data_type, "ADN"},   {&bas__storage_type, "AFITV"},
                                                            {&bas__neg_pos, "NP"},      {&bas__justification, "LR"},
                                                            {&bas__lov_code, "ONY"}};
  for (auto [box, letters] : codes) {
    KeepUpper(*box);
    forms::ComboBox* b = box;
    const std::string allowed = letters;
    box->KeyPress += [b, allowed](int& k) { appservices::bldrCodeComboKeyPress(k, allowed, 1, *b); };
  }
  for (forms::TextBox* b : {&bas__char_input, &bas__char_stored, &bas__decimals})
    b->KeyPress += [](int& k) { design::dict_keyDigitsOnly(k); };
  bas__lov_code.Change += [this] {
    const bool on = bas__lov_code.Text() != "N";
    bas__lov_table_name.SetEnabled(on);
    Func(2).SetEnabled(on);
  };
  tab_attributes.Click += [this] {
    const int page = tab_attributes.SelectedIndex() - 1;
    attr_frame.SetVisible(page == 0);
    ext1_frame.SetVisible(page == 1);
    ext2_frame.SetVisible(page == 2);
    ext3_frame.SetVisible(page == 3);
    if (page_from_rule_ || Tag.empty()) return;
    const std::string mode = platform::Trim(State().FormMode);
    if (mode.empty() || mode == "SHOW") return;
    if (page == 0) SafeFocus(bas__domain_name);
    if (page == 1) SafeFocus(bas__def_value);
    if (page == 3) SafeFocus(*bas__handbook_text[0]);
    if (page == 2) ValidationsPage();
  };
  LoadEvent += [this] {
    if (Tag.empty()) return;  // a window that opened another instance and goes
    Icon = forms::LoadPicture("img_min_dict");
    appservices::FormInstanceState& state = State();
    for (int i = 1; i <= 8; ++i) {
      state.FuncMode[static_cast<std::size_t>(i)] = i <= 3 ? "" : "UNDEF";
      Func(i).SetVisible(i <= 3);
    }
    const std::pair<forms::ComboBox*, std::vector<const char*>> lists[] = {
        {&bas__data_type, {"A", "D", "N"}},
        {&bas__neg_pos, {"N", "P"}},
        {&bas__justification, {"L", "R"}},
        {&bas__storage_type, {"A", "F", "I", "T", "V"}},
        {&bas__lov_code, {"N", "O", "Y"}}};
    for (const auto& [box, items] : lists) {
      box->Clear();
      for (const char* item : items) box->AddItem(item);
    }
    ShowPage(0);
    bas__column_name.SetText("");
    if (appservices::gVsOpenerCaption == "WOLK_TOP_MENU" || appservices::gVsOpenerCaption.empty())
      Set("DATA", "tmp", "CurrTable", appservices::gVsCurrTable);
    const std::string& opener = appservices::gVsOpenerName;
    if (opener.compare(0, 9, "NAVIGATOR") == 0 && opener.find('/') != std::string::npos)
      Set("DATA", kFields, "column_name", appservices::OpenerKey(opener));
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
    Refresh();
  };
}

std::string ColumnForm::FuncCaption(int n) const {
  if (n == 1) return "Find Domain";
  if (n == 2) return "Find Combo Box...";
  if (n == 3) return "Find Res. Words";
  return "";
}

// In the record area the popup's extra commands are made ready for the
// three pages, yet stay hidden: the pages are reached through the tabs.
void ColumnForm::MovedOverStatus() {
  if (Loaded() && !Tag.empty()) ShowStatusText("all", N());
}

void ColumnForm::PopupItems() {
  if (State().FocusArea != "FLD" || !appservices::gVoMdiFrame) return;
  int i = 1;
  for (const char* caption : {"Input Conditions...", "Validations...", "Documentation..."}) {
    auto* item = dynamic_cast<forms::MenuItem*>(appservices::gVoMdiFrame->Find("mtab_popup_com_ext_" + std::to_string(i++)));
    if (!item) continue;
    item->SetEnabled(true);
    item->Caption = caption;
    item->SetVisible(false);
  }
}

std::string ColumnForm::CaptionSuffix() const { return " [" + appservices::gVsCurrTable + "]"; }

void ColumnForm::RestoreCurrentObject() {
  appservices::gVsCurrTable = Get("DATA", "tmp", "CurrTable");
  appservices::WOLK_ShowCurrTable();
}

void ColumnForm::ShowPage(int page) {
  page_from_rule_ = true;
  try {
    if (tab_attributes.SelectedIndex() != page + 1) {
      tab_attributes.Select(page + 1);
    } else {
      attr_frame.SetVisible(page == 0);
      ext1_frame.SetVisible(page == 1);
      ext2_frame.SetVisible(page == 2);
      ext3_frame.SetVisible(page == 3);
    }
  } catch (...) {
  }
  page_from_rule_ = false;
}

// ---- moving the record -------------------------------------------------------

std::vector<ColumnForm::Moved> ColumnForm::MovedFields() {
  std::vector<Moved> moved = {
      {&bas__column_name, kFields, "column_name"},     {&bas__domain_name, kFields, "domain_name"},
      {&bas__comment_text, kFields, "comment_text"},   {&bas__mod_date, kFields, "mod_date"},
      {&bas__screen_label, kFields, "screen_label"},   {&bas__data_type, kFields, "data_type"},
      {&bas__char_input, kFields, "char_input"},       {&bas__decimals, kFields, "decimals"},
      {&bas__neg_pos, kFields, "neg_pos"},             {&bas__justification, kFields, "justification"},
      {&bas__upcase, kFields, "upcase"},               {&bas__storage_type, kFields, "storage_type"},
      {&bas__char_stored, kFields, "char_stored"},     {&bas__col_name_long, kFields, "col_name_long"},
      {&SR01_description, kDomains, "description"},    {&bas__def_value, kFields, "def_value"},
      {&bas__access_test, kFields, "access_test"},     {&bas__modify_code, kFields, "modify_code"},
      {&bas__deletion_test, kFields, "deletion_test"}, {&bas__lov_code, kFields, "lov_code"},
      {&bas__lov_table_name, kFields, "lov_table_name"}, {&bas__validation, kFields, "validation"},
      {&bas__error_message, kFields, "error_message"}, {&bas__target_table, kFields, "target_table"},
      {&bas__existing_record, kFields, "existing_record"}, {&SR02_description, kLists, "description"}};
  for (int i = 1; i <= 7; ++i) moved.push_back({bas__handbook_text[static_cast<std::size_t>(i - 1)], kFields, HelpLine(i)});
  return moved;
}

// Each field is a move of its own: one that fails is left out and the
// others still go.
void ColumnForm::ScreenToData() {
  for (const Moved& m : MovedFields()) {
    try {
      std::string v = ControlText(*m.control);
      if (dynamic_cast<forms::CheckBox*>(m.control)) v = v == "True" ? "-1" : "0";
      Set("DATA", m.table, m.column, v);
    } catch (const forms::RuntimeError&) {
    }
  }
}

// A check box shows the states "-1" and "0" only; a stored "Y" or "N"
// leaves it as it stands.
void ColumnForm::DataToScreen() {
  for (const Moved& m : MovedFields()) {
    try {
      const std::string v = Get("DATA", m.table, m.column);
      if (auto* t = dynamic_cast<forms::TextBox*>(m.control)) t->SetText(v);
      if (auto* b = dynamic_cast<forms::ComboBox*>(m.control)) b->SetText(v);
      if (auto* k = dynamic_cast<forms::CheckBox*>(m.control)) {
        if (v == "-1") k->SetValue(forms::vbChecked);
        if (v == "0") k->SetValue(forms::vbUnchecked);
      }
    } catch (const forms::RuntimeError&) {
    }
  }
}

void ColumnForm::TranslateAfterRead() {
  const std::string buffer = appservices::gVsReadIntoCurr == "Y" ? "CURR" : "DATA";
  for (const char* c : {"upcase", "modify_code", "existing_record"}) {
    const std::string v = Get(buffer, kFields, c);
    if (v == "Y") Set(buffer, kFields, c, "-1");
    if (v == "N") Set(buffer, kFields, c, "0");
  }
}

void ColumnForm::ConvCheckBoxes() {
  for (const char* c : {"upcase", "modify_code", "existing_record"}) {
    if (Data(c) == "-1") Set("DATA", kFields, c, "Y");
    if (Data(c) == "0") Set("DATA", kFields, c, "N");
  }
}

int ColumnForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return colma_mc_GetRecord(read_mode, N(), related);
}

std::vector<BufferKey> ColumnForm::MaintainedColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : {"domain_name", "comment_text", "mod_date", "screen_label", "data_type", "char_input",
                        "decimals", "neg_pos", "justification", "upcase", "storage_type", "char_stored",
                        "col_name_long", "def_value", "access_test", "modify_code", "deletion_test", "lov_code",
                        "lov_table_name", "validation", "error_message", "target_table"})
    out.emplace_back(kFields, c);
  for (int i = 1; i <= 7; ++i) out.emplace_back(kFields, HelpLine(i));
  out.emplace_back(kDomains, "description");
  out.emplace_back(kFields, "existing_record");
  out.emplace_back(kLists, "description");
  return out;
}

std::vector<BufferKey> ColumnForm::SaveCopyColumns() const {
  std::vector<BufferKey> out = ChangedByOtherColumns();
  out.emplace_back(kDomains, "description");
  out.emplace_back(kLists, "description");
  out.emplace_back(kDomains, "domain_name");
  out.emplace_back(kLists, "lov_table_name");
  return out;
}

std::vector<BufferKey> ColumnForm::ChangedByOtherColumns() const {
  std::vector<BufferKey> out;
  for (const std::string& c : ColumnRecord()) out.emplace_back(kFields, c);
  return out;
}

// ---- new and cleared records ---------------------------------------------------

void ColumnForm::ClearData() {
  for (const std::string& c : ColumnRecord()) {
    if (c == "table_name" || c == "column_name") continue;
    std::string v;
    if (c == "char_input" || c == "decimals" || c == "char_stored" || c == "start_pos" || c == "upcase" ||
        c == "modify_code" || c == "existing_record" || c == "view_dbkey_ind")
      v = "0";
    if (c == "latest_update") v = "1858-11-17";
    Set("DATA", kFields, c, v);
  }
  Set("DATA", kDomains, "description", "");
  Set("DATA", kLists, "description", "");
  DataToScreen();
}

// A new column's database name starts as the typed name in lower case.
void ColumnForm::NewRecordCleared() {
  Set("DATA", kFields, "col_name_long", platform::ToLowerAscii(Get("SAVE", kFields, "column_name")));
  Set("VALID", kFields, "col_name_long", "Y");
}

void ColumnForm::SetNewDefaults() {
  if (std::string today; appservices::TodayShortDate(today)) Set("DATA", kFields, "mod_date", today);
  Set("VALID", kFields, "mod_date", "Y");
  std::vector<std::pair<std::string, std::string>> defaults = {
      {"data_type", "A"}, {"char_input", "1"}, {"decimals", "0"}, {"neg_pos", "P"}, {"storage_type", "A"},
      {"char_stored", "1"}, {"start_pos", "999"}};
  for (int k = 1; k <= 9; ++k) defaults.emplace_back("key_part_" + std::to_string(k), "0");
  for (auto [c, v] : std::initializer_list<std::pair<const char*, const char*>>{
           {"outside_casckey", "Y"}, {"key_incr", "N"},        {"cop_def_value", "N"},   {"echo_code", "Y"},
           {"upcase", "0"},          {"justification", "L"},   {"extra_test", "N"},      {"modify_code", "-1"},
           {"foreign_key_ref", "N"}, {"existing_record", "0"}, {"lov_code", "N"},        {"view_dbkey_ind", "1"}})
    defaults.emplace_back(c, v);
  for (const auto& [c, v] : defaults) {
    Set("DATA", kFields, c, v);
    Set("VALID", kFields, c, "Y");
  }
  Set("DATA", kFields, "latest_update", appservices::TodayYymmdd());
  Set("VALID", kFields, "latest_update", "Y");
  DataToScreen();
}

void ColumnForm::KeepKey() { Set("SAVE", kFields, "column_name", bas__column_name.Text()); }

void ColumnForm::RestoreKey() { bas__column_name.SetText(Get("SAVE", kFields, "column_name")); }

// ---- areas ---------------------------------------------------------------------

void ColumnForm::SetTypeFields() {
  const bool domain = !platform::Trim(bas__domain_name.Text()).empty();
  for (forms::Control* c : std::initializer_list<forms::Control*>{&bas__data_type, &bas__char_input, &bas__decimals,
                                                                   &bas__neg_pos, &bas__storage_type, &bas__char_stored,
                                                                   &bas__upcase, &bas__justification})
    c->SetEnabled(!domain);
  if (domain) return;
  if (bas__data_type.Text() == "A") {
    bas__decimals.SetEnabled(false);
    bas__neg_pos.SetEnabled(false);
  } else if (bas__data_type.Text() == "N") {
    bas__upcase.SetEnabled(false);
  }
}

void ColumnForm::KeyAreaEntered() {
  bas__col_name_long.SetEnabled(true);
  for (int i = 1; i <= 3; ++i) {
    Numbered("com_ext_", i).SetEnabled(false);
    Numbered("com_ext_", i).SetVisible(true);
  }
}

void ColumnForm::AttributesEntered() {
  const bool update = State().FormMode == "UPDATE";
  if (update) bas__col_name_long.SetEnabled(false);
  SetTypeFields();
  const bool alpha = platform::Trim(Data("data_type")) == "A";
  bas__lov_code.SetEnabled(alpha);
  bas__lov_table_name.SetEnabled(alpha);
  if (platform::Trim(Data("lov_code")) != "N") bas__validation.SetEnabled(false);
  if (!platform::Trim(Data("validation")).empty()) {
    bas__lov_code.SetEnabled(false);
    bas__lov_table_name.SetEnabled(false);
  }
  if (platform::Trim(Data("existing_record")) == "-1") {
    bas__lov_code.SetEnabled(false);
    bas__lov_table_name.SetEnabled(false);
    bas__validation.SetEnabled(false);
  }
  for (int i = 1; i <= 3; ++i) {
    Numbered("com_ext_", i).SetEnabled(true);
    Numbered("com_ext_", i).SetVisible(true);
  }
  if (!update || appservices::gVsAttrEntryByField != "Y") ShowPage(0);
}

void ColumnForm::ValidationsPage() {
  if (platform::Trim(Data("data_type")) != "A") {
    bas__lov_code.SetEnabled(false);
    bas__lov_table_name.SetEnabled(false);
    bas__validation.SetEnabled(true);
  } else {
    bas__lov_code.SetEnabled(true);
    bas__lov_table_name.SetEnabled(true);
    if (platform::Trim(Data("lov_code")) != "N") {
      bas__validation.SetEnabled(false);
    } else {
      bas__validation.SetEnabled(true);
      if (!platform::Trim(Data("validation")).empty()) {
        bas__lov_code.SetEnabled(false);
        bas__lov_table_name.SetEnabled(false);
      }
    }
  }
  if (platform::Trim(Data("existing_record")) == "-1" || bas__existing_record.Value() == forms::vbChecked) {
    bas__lov_code.SetEnabled(false);
    bas__lov_table_name.SetEnabled(false);
    bas__validation.SetEnabled(false);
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
    SafeFocus(bas__lov_code);
  } else if (bas__validation.Enabled()) {
    SafeFocus(bas__validation);
  }
}

// ---- look-ups ------------------------------------------------------------------

void ColumnForm::OpenFinder(int n) {
  if (n == 1) {
    State().LookupTable = kDomains;
    find::domfi_ss_OpenForm("colma_mB", N(), Caption, this);
  } else if (n == 2) {
    if (bas__lov_code.Text() == "N") {
      forms::MsgBox("Not available when Usage is 'N'.", forms::vbOKOnly, design::gVsAppTitle);
      return;
    }
    bas__lov_table_name.SetEnabled(true);
    State().LookupTable = kLists;
    find::lotfi_ss_OpenForm("colma_mB", N(), Caption, this);
  } else if (n == 3) {
    find::rswfi_ss_OpenForm("colma_mB", N(), Caption, this);
  }
}

void ColumnForm::FunctionEnded(int n) {
  // After the look-up and the activation steps the combo box name takes the
  // focus, so its check runs before a save.
  if (n != 2 || bas__lov_code.Text() == "N") return;
  bas__lov_table_name.SetEnabled(true);
  SafeFocus(bas__lov_table_name);
}

void ColumnForm::LayOutClientArea(bool /*buttons*/) {
  // The row of command buttons stands at the foot of the window with the
  // setting or without it (which only decides whether Tab reaches Close,
  // Save and Delete), the browse buttons above it.
  const int height = ScaleHeight();
  pan_comm_2.Move(60, height - 480, kWidth - 120, 420);
  pan_browse.Top = pan_comm_2.Top - 480;
  for (forms::Frame* f : {&attr_frame, &ext1_frame, &ext2_frame, &ext3_frame}) f->Height = pan_browse.Top - 60 - f->Top;
  // The buttons kept for the keys and menus, out of sight on the right.
  picture_hide_buttons.Left = kWidth + 60;
  pan_comm.Move(60, height, kWidth - 120, 420);
}

// ---- field rules ---------------------------------------------------------------

std::string ColumnForm::Reject(int page, const std::string& message) {
  refused_page_ = page;
  return message;
}

void ColumnForm::ShowRefusedPage() {
  const int page = refused_page_;
  refused_page_ = -1;
  if (page >= 0) ShowPage(page);
}

bool ColumnForm::Changed(forms::Control& c) const { return ControlText(c) != appservices::gVsFieldValueAtFocus; }

bool ColumnForm::Protected(forms::Control& c, const std::function<bool()>& rule) {
  if (!Changed(c)) return false;
  // The rule reads the fields as the screen shows them.
  ScreenToData();
  return rule();
}

std::string ColumnForm::CheckColumnName() {
  const std::string& t = bas__column_name.Text();
  if (platform::Trim(t).empty()) return Reject(-1, "Column Name is Mandatory.");
  if (!NameLetter(t[0])) return Reject(-1, "The first character in Column Name must be a letter.");
  std::string found = "N";
  colma_mc_ChkResWord(N(), t, found);
  if (found == "Y") {
    forms::Beep();
    forms::MsgBox("Avoid Reserved Word as Column Name.", forms::vbExclamation, design::gVsAppTitle);
  }
  return "";
}

std::string ColumnForm::CheckColNameLong() {
  const std::string& t = bas__col_name_long.Text();
  if (!t.empty() && t[0] != ' ' && !NameLetter(t[0]))
    return Reject(0, "The first character in Column Name (Database) must be a letter.");
  return "";
}

std::string ColumnForm::CheckDefValue() {
  // The rule reads DATA after the field was taken into it.
  if (Changed(bas__def_value)) {
    ScreenToData();
    if (Data("cop_def_value") == "Y") return Reject(1, "Field is protected from input.");
  }
  return "";
}

std::string ColumnForm::CheckModDate() {
  // Without a short-date setting the text is taken in the stored order.
  if (!appservices::IsShortDate(bas__mod_date.Text())) return Reject(0, "Invalid date.");
  return "";
}

std::string ColumnForm::CheckValidation() {
  if (Changed(bas__validation)) {
    ScreenToData();
    if (Data("lov_code") != "N") return Reject(2, "Field is protected from input.");
  }
  int ok = 1;
  std::string message;
  appservices::bldrCheckCondition(bas__validation.Text(), "1", ok, message);
  if (ok == 0) return Reject(2, message);
  if (!platform::Trim(bas__validation.Text()).empty() || platform::Trim(Data("data_type")) != "A") {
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

std::string ColumnForm::CheckCondition(forms::TextBox& box, const char* kind) {
  if (Changed(box)) ScreenToData();
  int ok = 1;
  std::string message;
  appservices::bldrCheckCondition(box.Text(), kind, ok, message);
  if (ok == 0) return Reject(1, message);
  return "";
}

std::string ColumnForm::CheckDomain() {
  const std::string t = bas__domain_name.Text();
  if (!platform::Trim(t).empty() && t != appservices::gVsFieldValueAtFocus) {
    CallGetRecord("READ_RELATED", kDomains);
    if (design::gVsIoStatus != appservices::kIoSuccess) return Reject(0, "Domain must exist in the database.");
  }
  if (platform::Trim(t).empty()) SR01_description.SetText("");
  SetTypeFields();
  return "";
}

std::string ColumnForm::CheckLovCode() {
  if (Changed(bas__lov_code)) ScreenToData();
  if (!InList(bas__lov_code)) return Reject(2, "Yes (Y), No (N) or Option Buttons (O).");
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

std::string ColumnForm::CheckLovTableName() {
  if (bas__lov_code.Text() == "N") return "";
  ScreenToData();
  if (platform::Trim(Data("lov_table_name")).empty()) return "";
  CallGetRecord("READ_RELATED", kLists);
  if (design::gVsIoStatus != appservices::kIoSuccess) return Reject(2, "Combo Box not found.");
  return "";
}

std::string ColumnForm::CheckDataType() {
  if (Protected(bas__data_type, [this] { return !platform::Trim(Data("domain_name")).empty(); }))
    return Reject(0, "Field is protected from input.");
  if (!InList(bas__data_type)) return Reject(0, "Alpha (A), Numeric (N), Date (D).");
  const std::string t = bas__data_type.Text();
  if (t == "A") {
    bas__decimals.SetEnabled(false);
    bas__neg_pos.SetEnabled(false);
    bas__upcase.SetEnabled(true);
  } else if (t == "N") {
    bas__decimals.SetEnabled(true);
    bas__neg_pos.SetEnabled(true);
    bas__upcase.SetEnabled(false);
  } else if (t == "D" && bas__domain_name.Text().empty()) {
    // Kept, but not valid: the save asks for the domain again.
    forms::Beep();
    forms::MsgBox("Data type 'D' requires Domain with date format.", forms::vbExclamation, design::gVsAppTitle);
    Set("VALID", kFields, "data_type", "N");
  }
  return "";
}

std::string ColumnForm::CheckStorageType() {
  if (Protected(bas__storage_type, [this] { return !platform::Trim(Data("domain_name")).empty(); }))
    return Reject(0, "Field is protected from input.");
  if (!InList(bas__storage_type)) return Reject(0, "Alpha, Integer, Time, Floating, Varying.");
  const std::string t = bas__storage_type.Text(), type = bas__data_type.Text();
  if (type == "A" && t != "A" && t != "V")
    return Reject(0, "Datatype 'A' requires Store Type 'A' (Alpha) or 'V' (Varying).");
  if (type == "N" && t != "I" && t != "F")
    return Reject(0, "Datatype 'N' requires Store Type 'I' (Integer) or 'F' (Floating).");
  return "";
}

std::string ColumnForm::CheckLength(forms::TextBox& box, const char* empty_message) {
  if (!Numeric(box.Text())) return Reject(0, "Invalid numeric data.");
  if (Protected(box, [this] { return !platform::Trim(Data("domain_name")).empty(); }))
    return Reject(0, "Field is protected from input.");
  if (std::stol(platform::Trim(box.Text()).substr(0, 9)) <= 0) return Reject(0, empty_message);
  if (&box == &bas__char_stored) {
    const std::string& t = box.Text();
    const std::string storage = bas__storage_type.Text();
    if (storage == "I" && t != "2" && t != "4" && t != "8")
      return Reject(0, "Store Type 'I' requires storage characters '2' (Word), '4' (Longword) or '8' (Quadword).");
    if (storage == "F" && t != "4" && t != "8")
      return Reject(0, "Store Type 'F' requires storage characters '4' (Longword) or '8' (Quadword).");
  }
  return "";
}

std::string ColumnForm::CheckDecimals() {
  if (!Numeric(bas__decimals.Text())) return Reject(0, "Invalid numeric data.");
  if (Protected(bas__decimals,
                [this] { return Data("data_type") != "N" || !platform::Trim(Data("domain_name")).empty(); }))
    return Reject(0, "Field is protected from input.");
  return "";
}

std::string ColumnForm::CheckCode(forms::ComboBox& box, bool by_type, const char* message) {
  if (Protected(box, [this, by_type] {
        return (by_type && Data("data_type") != "N") || !platform::Trim(Data("domain_name")).empty();
      }))
    return Reject(0, "Field is protected from input.");
  if (!InList(box)) return Reject(0, message);
  return "";
}

std::string ColumnForm::CheckUpcase() {
  if (Protected(bas__upcase,
                [this] { return !platform::Trim(Data("domain_name")).empty() || Data("data_type") == "N"; }))
    return Reject(0, "Field is protected from input.");
  return "";
}

// ---- save and delete -------------------------------------------------------------

bool ColumnForm::SaveChecks(const std::string& mode) {
  struct Rule {
    bool applies;
    const char* message;
    int page;
    forms::Control* focus;
  };
  const std::string type = bas__data_type.Text(), storage = bas__storage_type.Text(),
                    stored = bas__char_stored.Text();
  const bool no_domain = platform::Trim(bas__domain_name.Text()).empty();
  const Rule rules[] = {
      {type == "D" && no_domain, "Data type 'D' requires Domain with date format.", 0, &bas__domain_name},
      {no_domain && type == "A" && storage != "A" && storage != "V",
       "Datatype 'A' requires Store Type 'A' (Alpha) or 'V' (Varying).", 0, &bas__storage_type},
      {no_domain && type == "N" && storage != "I" && storage != "F",
       "Datatype 'N' requires Store Type 'I' (Integer) or 'F' (Floating).", 0, &bas__storage_type},
      {no_domain && storage == "I" && stored != "2" && stored != "4" && stored != "8",
       "Store Type 'I' requires storage characters '2' (Word), '4' (Longword) or '8' (Quadword).", 0,
       &bas__char_stored},
      {no_domain && storage == "F" && stored != "4" && stored != "8",
       "Store Type 'F' requires storage characters '4' (Longword) or '8' (Quadword).", 0, &bas__char_stored},
      {type == "A" && !platform::Trim(bas__validation.Text()).empty() && bas__lov_code.Text() != "N",
       "Validation string must be empty when ComboBox usage is activated.", 2, &bas__lov_code},
      {type != "A" && (!bas__lov_table_name.Text().empty() || bas__lov_code.Text() != "N"),
       "ComboBox usage requires column datatype 'A'.", 2, &bas__validation}};
  auto refuse = [this](const char* message, int page, forms::Control* focus) {
    Refuse(message);
    ShowPage(page);
    // A field that cannot take the focus now leaves it where it is.
    if (focus->Enabled()) SafeFocus(*focus);
    return false;
  };
  for (std::size_t i = 0; i < 7; ++i) {
    const Rule& r = rules[i];
    // Rules 6 and 7: one of them, by the data type.
    if (i == 5 && type != "A") continue;
    if (i == 6 && type == "A") continue;
    if (r.applies) return refuse(r.message, r.page, r.focus);
  }
  if (bas__lov_code.Text() != "N") {
    CallGetRecord("READ_RELATED", kLists);
    if (design::gVsIoStatus != appservices::kIoSuccess)
      return refuse("Combo Box not found.", 2, &bas__lov_table_name);
  }
  if (mode == "INSERT") {
    ScreenToData();
    for (const char* c : {"column_name", "char_input", "char_stored"}) {
      if (Get("VALID", kFields, c) != "Y") {
        Refuse("Check all fields for valid input.");
        FocusBack();
        return false;
      }
    }
  }
  return true;
}

std::string ColumnForm::DdlQuestion(bool drop_only) const {
  const std::string database = design::ODBC_getInfo("SQL_DATABASE_NAME");
  std::string text = "The Design Database currently in use is:\r\n\r\n" +
                     design::ODBC_getInfo("SQL_DATA_SOURCE_NAME") + ", " + design::ODBC_getInfo("SQL_DBMS_NAME") +
                     (platform::Trim(database).empty() ? "" : ", " + database) + "\r\n\r\n";
  if (drop_only) {
    text += "Note that this database does not support DROP of a column.\r\nIf you proceed, you will loose "
            "prototyping data for the entire table (DROP TABLE and CREATE TABLE will be performed).";
  } else if (design::gVsDdlAlter == "A") {
    text += "Note that this database does not support ALTER or DROP of a column.\r\nIf you proceed, you will loose "
            "prototyping data for the entire table (DROP TABLE and CREATE TABLE will be performed).";
  } else {
    text += "Note that this database does not support ALTER of a column.\r\nIf you proceed, you will loose "
            "prototyping data for this column (DROP COLUMN and ADD COLUMN will be performed).";
  }
  return text + "\r\n\r\nContinue?";
}

bool ColumnForm::ConfirmSave(const std::string& mode) {
  if (mode != "UPDATE") return true;
  if (Data("storage_type") == Get("SAVE", kFields, "storage_type") &&
      Data("char_stored") == Get("SAVE", kFields, "char_stored"))
    return true;
  if (design::gVsDdlAlter != "A" && design::gVsDdlAlter != "AD") return true;
  return forms::MsgBox(DdlQuestion(false), forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) == forms::vbYes;
}

int ColumnForm::SaveRecordData(const std::string& mode) { return colma_mc_SaveRecord(mode, N()); }

int ColumnForm::DeleteRecordData() { return colma_mc_DeleteRecord(N()); }

void ColumnForm::RefreshManager() { dictionary_manager::dict_tviews().RefreshTWDetail("COLUMNS"); }

bool ColumnForm::DeleteRecordAllowed() {
  if (platform::Trim(Data("key_part_1")) > "0") {
    Refuse("Column " + Data("column_name") +
           ".\n\nThe column is part of the primary key.\nYou must remove the column from the primary key before "
           "deleteing it.");
    return false;
  }
  return true;
}

bool ColumnForm::DeleteAllowed() {
  ColumnUse use;
  const int rc = appservices::CallDataProcedure("ChkDel", [&] { return colma_mc_ChkDel(N(), use); });
  if (rc == 0 && design::gVsIoStatus == "UNEXP_ERROR") Refuse("Unexpected error.: " + design::gVsIoStatus);
  // A check that failed has answered "N" itself; a call the middleware
  // switch refused keeps the answer "Y", and the delete's own call then
  // fails the same way.
  if (rc == 0 && design::gVsIoStatus == appservices::kIoSuccess) use.allowed = "N";
  if (use.allowed == "N") {
    const std::string reason = ColumnDeleteReason(use);
    Refuse("Deletion of column " + Data("column_name") + " is not allowed.\n\n" + reason);
    return false;
  }
  if (design::gVsDdlAlter == "A" || design::gVsDdlAlter == "AM")
    return forms::MsgBox(DdlQuestion(true), forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) == forms::vbYes;
  return true;
}

}  // namespace columns
