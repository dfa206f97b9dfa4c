#include "design/builder/dict_domains/domain_forms.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/appservices/session.h"
#include "design/builder/dict_domains/dict_forms.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/find/finders.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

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

// A check box shows "-1" ticked and "0" clear; any other value, the empty
// one included, leaves the box as it was.
void ShowCheckBox(forms::CheckBox& box, const std::string& value) {
  if (value == "-1" || value == "0") box.SetValue(value == "-1" ? 1 : 0);
}

std::vector<appservices::BufferKeySpec> Keys() {
  std::vector<appservices::BufferKeySpec> keys = {{kOut, "chkbox_fld", "DSV"}};
  for (const char* c : kColumns) keys.push_back({kFields, c, "DSCV"});
  keys.push_back({kFormat, "description", "DSV"});
  keys.push_back({kFormat, "format_string", "DSV"});
  keys.push_back({kOut, "description", "DSV"});
  keys.push_back({kOut, "format_string", "DSV"});
  keys.push_back({kFormat, "format_code", "DSV"});
  return keys;
}

// The refusal of a stored length that the store type does not take
// (compared as text: "08" is not "8"), empty when it passes.
std::string StoredLengthRefusal(const std::string& store, const std::string& stored) {
  if (store == "I" && stored != "2" && stored != "4" && stored != "8")
    return "Store Type 'I' requires storage characters '2' (Word), '4' (Longword) or '8' (Quadword).";
  if (store == "F" && stored != "4" && stored != "8")
    return "Store Type 'F' requires storage characters '4' (Longword) or '8' (Quadword).";
  if (store == "T" && stored != "8") return "Store Type 'T' requires storage characters '8' (Quadword).";
  return "";
}

// The refusal of a store type that the data type does not take.
std::string StoreTypeRefusal(const std::string& type, const std::string& store) {
  if (type == "A" && store != "A" && store != "V") return "Datatype 'A' requires Store Type 'A' (Alpha) or 'V' (Varying).";
  if (type == "N" && store != "I" && store != "F") return "Datatype 'N' requires Store Type 'I' (Integer) or 'F' (Floating).";
  if (type == "D" && store != "T") return "Datatype 'D' requires Store Type 'T'.";
  return "";
}

constexpr const char* kOnlyPredefined =
    "Only predefined numeric ControlPanel formats allowed (GNN/CRN/FXN/STN/PCN/SCN).";
constexpr const char* kNoPredefined =
    "The predefined numeric ControlPanel formats are not allowed (GNN/CRN/FXN/STN/PCN/SCN).";

// The refusal of a stored format code for the data type: a numeric domain
// takes only the six predefined formats, a date domain none of them.
std::string PredefinedRefusal(const std::string& type, const std::string& code) {
  if (type == "N" && !platform::Trim(code).empty() && !PredefinedNumericFormat(code)) return kOnlyPredefined;
  if (type == "D" && PredefinedNumericFormat(code)) return kNoPredefined;
  return "";
}

bool InList(const forms::ComboBox& box) {
  for (int i = 0; i < box.ListCount(); ++i)
    if (box.List(i) == box.Text()) return true;
  return false;
}

}  // namespace

bool PredefinedNumericFormat(const std::string& code) {
  for (const char* c : {"GNN", "CRN", "FXN", "STN", "PCN", "SCN"})
    if (code == c) return true;
  return false;
}

appservices::MaintenanceSupport& domma_ms() {
  static appservices::MaintenanceSupport* support = [] {
    auto* s = new appservices::MaintenanceSupport("domma_mB", Keys(), [] { return std::make_unique<DomainForm>(); });
    appservices::RegisterFindCaller("domma_mB", {domma_ms_DisableForm, domma_ms_ReturnFromFind});
    return s;
  }();
  return *support;
}

namespace {
DomainForm* WindowOf(int n) {
  auto& forms = domma_ms().mVoForms;
  if (n < 0 || static_cast<std::size_t>(n) >= forms.size()) return nullptr;
  return static_cast<DomainForm*>(forms[static_cast<std::size_t>(n)].get());
}
}  // namespace

void domma_ms_DisableForm(const std::string& /*child*/, int /*child_n*/, const std::string& caller, int caller_n) {
  if (caller != "domma_mB") return;
  try {
    if (DomainForm* w = WindowOf(caller_n)) w->SetEnabled(false);
  } catch (...) {
  }
}

void domma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (caller != "domma_mB") return;
  try {
    if (appservices::gVsFindOk != "N" && child == "fmtfi_sB") {
      appservices::gVsFindReturned = "Y";
      const std::string code = find::fmtfi_ss_GetBufferValue("CURR", kFormat, "format_code", child_n);
      if (appservices::gVsButtonAction == "FUNC_1") domma_ms_SetBufferValue("DATA", kFields, "format_code", caller_n, code);
      if (appservices::gVsButtonAction == "FUNC_3")
        domma_ms_SetBufferValue("DATA", kFields, "format_code_out", caller_n, code);
    }
  } catch (...) {
  }
  try {
    if (DomainForm* w = WindowOf(caller_n)) w->BackFromFinder();
  } catch (...) {
  }
}

void domma_ms_OpenForm(const appservices::CallingContext& context) {
  // The field that has the focus in the calling window is not checked when
  // the focus passes to the new window.
  appservices::gVsSkipFieldCheck = "Y";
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

DomainForm::DomainForm() : TemplateForm("domma_mB", "Maintain Domain", domma_ms(), "pan_comm_2") {
  struct Field {
    forms::Label& label;
    forms::Control& box;
    const char* caption;
    forms::Control* area;
    int left, top, width;
  };
  // The browse buttons on top, the key below them and the pages below the
  // key; description and database name on the first page with the storage
  // and the input/output groups; the formats on the second page. The
  // command rows follow the pages.
  pan_browse.Move(60, 60, 1800, 420);
  key_frame.Move(60, 540, appservices::kClientWidth - 120, 720);
  tab_attributes.Move(60, 1320, appservices::kClientWidth - 120, 2400);
  const forms::Twips client_height = appservices::kClientHeight + appservices::kButtonRow;
  shape_size_wh.Move(0, client_height, appservices::kClientWidth, 240);
  shape_size_tl.Move(0, client_height, 1455, 240);
  shape_size_tl_called.Move(240, client_height + 240, 1005, 240);
  for (forms::Shape* s : {&shape_size_wh, &shape_size_tl, &shape_size_tl_called}) s->SetVisible(false);
  for (int i = 2; i <= 8; ++i) Numbered("com_ext_", i).Caption = "EF" + std::to_string(i);
  tab_attributes.SetTabCaption(0, "Attributes");
  tab_attributes.SetTabCaption(1, "Input/Output Format");
  attr_frame.SetContainer(&tab_attributes, 0);
  ext1_frame.SetContainer(&tab_attributes, 1);
  for (forms::Frame* f : {&attr_frame, &ext1_frame}) {
    f->Move(60, 360, appservices::kClientWidth - 240, 1980);
    f->Caption.clear();
  }
  Frame3D1.Caption = "Data Storage";
  Frame3D2.Caption = "Data Input/Output";
  Frame3D1.SetContainer(&attr_frame);
  Frame3D2.SetContainer(&attr_frame);
  Frame3D2.Move(60, 720, 4200, 1200);
  Frame3D1.Move(4320, 720, 2520, 1200);
  const Field fields[] = {
      {t_bas__domain_name, bas__domain_name, "Domain Name:", &key_frame, 120, 240, 2000},
      {t_bas__description, bas__description, "Description:", &attr_frame, 120, 60, 2800},
      {t_bas__dom_name_long, bas__dom_name_long, "Domain Name (Database):", &attr_frame, 120, 390, 2800},
      {t_bas__data_type, bas__data_type, "Data type:", &Frame3D2, 60, 240, 600},
      {t_bas__char_input, bas__char_input, "Char:", &Frame3D2, 60, 570, 600},
      {t_bas__decimals, bas__decimals, "Dec:", &Frame3D2, 60, 900, 600},
      {t_bas__neg_pos, bas__neg_pos, "Sign:", &Frame3D2, 2100, 240, 600},
      {t_bas__justification, bas__justification, "Justification:", &Frame3D2, 2100, 570, 600},
      {t_bas__storage_type, bas__storage_type, "Store Type:", &Frame3D1, 60, 240, 600},
      {t_bas__char_stored, bas__char_stored, "Char:", &Frame3D1, 60, 570, 800},
      {t_bas__format_code, bas__format_code, "Input Format:", &ext1_frame, 120, 240, 600},
      {t_bas__format_code_out, bas__format_code_out, "Output Format:", &ext1_frame, 120, 900, 600}};
  int tab = 0;
  for (const Field& f : fields) {
    f.label.SetContainer(f.area);
    f.box.SetContainer(f.area);
    f.label.Caption = f.caption;
    const int label_width = f.area == &attr_frame ? 2250 : f.area == &key_frame || f.area == &ext1_frame ? 2000 : 1000;
    f.label.Move(f.left, f.top + 60, label_width, 240);
    f.box.Move(f.left + label_width + 60, f.top, f.width, 300);
    f.box.TabIndex = tab++;
    if (&f.box == &bas__justification) {
      bas__upcase.SetContainer(&Frame3D2);
      bas__upcase.Caption = "Uppercase";
      bas__upcase.Move(2100, 900, 1600, 255);
      bas__upcase.TabIndex = tab++;
    }
    if (&f.box == &bas__char_stored) {
      tloc_chkbox_fld.SetContainer(&attr_frame);
      tloc_chkbox_fld.Caption = "Checkbox";
      tloc_chkbox_fld.Move(5400, 60, 1300, 255);
      tloc_chkbox_fld.TabIndex = tab++;
    }
  }
  for (forms::TextBox* b : {&SR01_description, &SR01_format_string, &tloc_description, &tloc_format_string}) {
    b->SetContainer(&ext1_frame);
    b->Locked = true;
    b->TabStop = false;
  }
  SR01_description.MaxLength = tloc_description.MaxLength = 25;
  SR01_format_string.MaxLength = tloc_format_string.MaxLength = 20;
  // Each chosen format's description beside its "..." button, its string
  // under the description; neither has a label.
  SR01_description.Move(3180, 240, 2400, 300);
  SR01_format_string.Move(3180, 570, 2400, 300);
  tloc_description.Move(3180, 900, 2400, 300);
  tloc_format_string.Move(3180, 1230, 2400, 300);
  ext1_frame.SetVisible(false);
  // "..." beside each format; Reserved Words and Input/Output Format in the
  // window's own panel and, as twins, in the full row.
  for (int i : {1, 3}) {
    Func(i).SetContainer(&ext1_frame);
    Func(i).Caption = "...";
    Func(i).Move(2820, i == 1 ? 240 : 900, 300, 300);
    Func(i).TabStop = false;
  }
  Func(4).Caption = com_func_4_alt.Caption = "Reserved W&ords...";
  com_ext_1().Caption = com_ext_1_alt.Caption = "&Input/Output Format...";
  Func(4).SetContainer(&pan_comm_1);
  com_ext_1().SetContainer(&pan_comm_1);
  com_func_4_alt.SetContainer(&pan_comm);
  com_ext_1_alt.SetContainer(&pan_comm);
  Func(4).Move(60, 60, 1700, 330);
  com_ext_1().Move(1800, 60, 2100, 330);
  // The full row holds six buttons: the frame's four made narrower, then
  // the two twins.
  forms::Twips left = 60;
  for (auto [b, width] : {std::pair<forms::CommandButton*, forms::Twips>{&com_save, 900}, {&com_delete, 900},
                          {&com_close, 900}, {&com_helpF1, 900}, {&com_func_4_alt, 1560}, {&com_ext_1_alt, 1650}}) {
    b->Move(left, 45, width, 330);
    left += width + 30;
  }
  for (int i : {3, 4}) Func(i).MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
  com_func_4_alt.MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
  com_func_4_alt.Click += [this] { FunctionButton(4); };
  // Input/Output Format (either copy) has no action of its own.
  for (forms::Frame* f : {&ext1_frame, &Frame3D1, &Frame3D2})
    f->MouseDown += [this](int button, int, forms::Twips, forms::Twips) {
      if (button != 2) return;
      appservices::gVsSkipFieldCheck = "Y";
      ShowPopupMenu();
    };
  ext1_frame.MouseMove += [this](int, int, forms::Twips, forms::Twips) { RestoreStatusText("all"); };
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
  // An emptied format code empties what is shown of its format.
  bas__format_code.Change += [this] {
    if (bas__format_code.Text().empty()) SR01_description.SetText(""), SR01_format_string.SetText("");
  };
  bas__format_code_out.Change += [this] {
    if (bas__format_code_out.Text().empty()) tloc_description.SetText(""), tloc_format_string.SetText("");
  };
  const std::pair<forms::ComboBox*, const char*> codes[] = {
      {&bas__data_type, "ADN"}, {&bas__storage_type, "AFITV"}, {&bas__neg_pos, "NP"}, {&bas__justification, "LR"}};
  for (const auto& [box, letters] : codes) {
    forms::ComboBox* combo = box;
    const std::string allowed = letters;
    combo->KeyPress += [combo, allowed](int& key) { appservices::bldrCodeComboKeyPress(key, allowed, 1, *combo); };
    combo->Change += [combo] {
      const std::string upper = platform::ToUpperText(combo->Text());
      if (upper != combo->Text()) combo->SetText(upper);
    };
  }
  for (forms::TextBox* b : {&bas__char_input, &bas__char_stored, &bas__decimals})
    b->KeyPress += [](int& key) { design::dict_keyDigitsOnly(key); };
  tab_attributes.TabClick += [this](int) { ShowPage(tab_attributes.Tab(), true); };
  tloc_chkbox_fld.Click += [this] { CheckBoxClicked(); };
  // The key field shows the first page before anything else.
  bas__domain_name.GotFocus += [this] {
    ShowPage(0);
  };

  auto field = [this](forms::Control& c, const char* label, std::vector<const char*> help,
                      std::function<std::string()> check = nullptr, const char* column = nullptr,
                      bool key = false) {
    FieldRules f;
    f.control = &c;
    f.help_label = label;
    for (std::size_t i = 0; i < help.size() && i < f.help.size(); ++i) f.help[i] = help[i];
    f.key_field = key;
    f.func_flags = "NNNYNNNN";
    if (check) {
      f.check = std::move(check);
      f.valid = {kFields, column};
      f.refocus_on_fail = true;
      // A refused attribute shows its page again.
      if (!key) f.on_refuse = [this, &c] { ShowPage(&c == &bas__format_code || &c == &bas__format_code_out); };
    }
    AddField(f);
  };
  field(
      bas__domain_name, "Domain Name",
      {"Domain name. Maximum 15 characters.", "Is used when you connect a domain to column in a table.",
       "Domain name should not be the same as Table Name or Column Name.",
       "If Domain name is greater than 15 characters,",
       "use short name here and enter full name in field 'Domain Name (Database)'."},
      [this] {
        const std::string name = bas__domain_name.Text();
        if (platform::Trim(name).empty()) return std::string("Domain Name is mandatory.");
        // A reserved word is only a warning: the name stays valid.
        std::string reserved;
        if (domma_mc_ChkReservedWord(N(), name, reserved) == 0 && reserved == "Y")
          Refuse("Avoid Reserved Word as Domain Name.");
        return std::string();
      },
      "domain_name", true);
  field(bas__description, "Description",
        {"Brief description used as the default value to the comment",
         "field when you define a column in a table."});
  field(bas__dom_name_long, "Domain Name (Database)",
        {"Domain Name used in ZRN and in the database.", "Should be used only when the domain name exceeds 15",
         "characters, which is the upper limit for a domain name in", " the Builder.",
         "If no domain name is entered in this field, the 15 long",
         "domain name used in the Builder, is also used in ZRN and database updates."});
  FieldRules data_type;
  data_type.control = &bas__data_type;
  data_type.help_label = "Data Input/Output, Datatype";
  data_type.help[0] = "Data Type. A = alphanumeric, N = numeric, D = date.";
  data_type.help[1] = "Date requires an input/output format, connected to a domain.";
  data_type.func_flags = "NNNYNNNN";
  data_type.check = [this] { return InList(bas__data_type) ? "" : "Alpha (A), Numeric (N), Date (D)."; };
  data_type.valid = {kFields, "data_type"};
  data_type.refocus_on_fail = true;
  data_type.on_refuse = [this] { ShowPage(0); };
  // A valid data type sets up the fields and the format page for it.
  data_type.after_check = [this](bool skipped) {
    if (skipped || Get("VALID", kFields, "data_type") != "Y") return;
    ApplyDataType(true);
    ApplyFormatPage();
    // The main window's popup command of the format page follows it.
    if (appservices::gVoMdiFrame)
      if (forms::Control* m = appservices::gVoMdiFrame->Find("mtab_popup_com_ext_1"))
        m->SetEnabled(bas__data_type.Text() == "D" || bas__data_type.Text() == "N");
  };
  AddField(data_type);
  field(
      bas__char_input, "Data Input/Output, Char",
      {"Number of characters on forms.",
       "For numeric columns minussign and decimals should be included in stated number of characters.",
       "Decimal point is automatically added."},
      [this] { return CheckNumber(bas__char_input, "Enter number of input characters."); }, "char_input");
  field(
      bas__decimals, "Data Input/Output, Dec",
      {"Number of decimals if numeric data type.", "Connected column will be stored with SCALE."},
      [this] { return CheckNumber(bas__decimals, nullptr); }, "decimals");
  field(
      bas__neg_pos, "Data Input/Output, Sign",
      {"Positive or negative numbers if numeric datatype.", "P = only positive numbers are allowed",
       "N = both positive and negative numbers are allowed"},
      [this] { return InList(bas__neg_pos) ? "" : "Positive (P) or Negative (N)."; }, "neg_pos");
  field(
      bas__justification, "Data Input/Output, Justification", {"Justification. L = left, R = right."},
      [this] { return InList(bas__justification) ? "" : "Left (L) or Right (R)."; }, "justification");
  field(bas__upcase, "Data Input/Output, Uppercase", {"Checked = the entered column value will be uppercased."});
  field(
      bas__storage_type, "Data Storage, Store Type",
      {"Storage type. A = Alpha, I = Integer, F = Floating,", "V = Varying, D= Date+Time.",
       "If datatype = N only storagetype I or F are allowed.", "If datatype = A only storagetype A or V are allowed.",
       "If datatype = D only storagetype A or T are allowed."},
      [this] { return CheckStorage(); }, "storage_type");
  field(
      bas__char_stored, "Data Storage, Char",
      {"Number of characters to be stored.", "For storage type = I value 2, 4 or 8 are allowed.",
       "For storage type = F value 4 or 8 are allowed.", "For storage type = T (date), only 8 are allowed.",
       "2=word (2 byte), 4=longword (4 byte), 8=quadword (8 byte)."},
      [this] {
        std::string refusal = CheckNumber(bas__char_stored, "Enter number of storage characters.");
        if (!refusal.empty()) return refusal;
        return StoredLengthRefusal(bas__storage_type.Text(), bas__char_stored.Text());
      },
      "char_stored");
  field(tloc_chkbox_fld, "Checkbox", {"Checked = the connected column will be used as a checkbox field."});
  for (auto [box, label, related, flags] :
       {std::tuple<forms::TextBox*, const char*, const char*, const char*>{&bas__format_code, "Input Format", kFormat,
                                                                          "YNNYNNNN"},
        {&bas__format_code_out, "Output Format", "qvd_libdef_gl_format_out", "NNYYNNNN"}}) {
    forms::TextBox* b = box;
    const std::string table = related;
    FieldRules f;
    f.control = b;
    f.help_label = label;
    f.help[0] = std::string(label == std::string("Input Format") ? "Input" : "Output") +
                " format according to a format.";
    f.help[1] = "The description and format string of the format is shown.";
    f.func_flags = flags;
    f.lookup_table = table;
    f.check = [this, b, table] { return CheckFormat(*b, table.c_str()); };
    f.valid = {kFields, b == &bas__format_code ? "format_code" : "format_code_out"};
    f.refocus_on_fail = true;
    f.on_refuse = [this, b] {
      if (empty_refused_format_) b->SetText("");
      empty_refused_format_ = false;
      ShowPage(1);
    };
    AddField(f);
  }

  // After each field's own enabling of the function buttons, only the
  // Reserved Words button of the row in front stays enabled.
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__domain_name, &bas__description, &bas__dom_name_long, &bas__data_type, &bas__char_input,
           &bas__decimals, &bas__neg_pos, &bas__justification, &bas__upcase, &bas__storage_type, &bas__char_stored,
           &tloc_chkbox_fld, &bas__format_code, &bas__format_code_out})
    c->GotFocus += [this] { EnableTwins(Func(4), com_func_4_alt, Func(4).Enabled() || com_func_4_alt.Enabled()); };

  LoadEvent += [this] {
    if (Tag.empty()) return;
    Icon = forms::LoadPicture(kDictionaryIcon);
    for (int i = 1; i <= 8; ++i) State().FuncMode[static_cast<std::size_t>(i)] = "UNDEF";
    for (int i : {1, 3, 4}) State().FuncMode[static_cast<std::size_t>(i)] = "";
    for (int i = 1; i <= 8; ++i) Func(i).SetVisible(i == 1 || i == 3 || i == 4);
    ShowCommandPanels(*this, pan_comm_1, {&com_ext_1_alt, &com_func_4_alt}, {&Func(4), &com_ext_1()});
    EnableTwins(Func(4), com_func_4_alt, true);
    EnableTwins(com_ext_1(), com_ext_1_alt, false);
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
    Refresh();
  };
}

void DomainForm::ScreenToData() {
  const std::pair<const char*, std::string> values[] = {
      {"domain_name", bas__domain_name.Text()},
      {"description", bas__description.Text()},
      {"data_type", bas__data_type.Text()},
      {"char_input", bas__char_input.Text()},
      {"decimals", bas__decimals.Text()},
      {"neg_pos", bas__neg_pos.Text()},
      {"justification", bas__justification.Text()},
      {"upcase", bas__upcase.Value() == 1 ? "-1" : "0"},
      {"storage_type", bas__storage_type.Text()},
      {"char_stored", bas__char_stored.Text()},
      {"dom_name_long", bas__dom_name_long.Text()},
      {"format_code", bas__format_code.Text()},
      {"format_code_out", bas__format_code_out.Text()}};
  for (const auto& [column, value] : values) Set("DATA", kFields, column, value);
  Set("DATA", kOut, "chkbox_fld", tloc_chkbox_fld.Value() == 1 ? "-1" : "0");
  // What is shown of the two formats, so that an emptied format stays empty.
  Set("DATA", kFormat, "description", SR01_description.Text());
  Set("DATA", kFormat, "format_string", SR01_format_string.Text());
  Set("DATA", kOut, "description", tloc_description.Text());
  Set("DATA", kOut, "format_string", tloc_format_string.Text());
}

void DomainForm::LayOutClientArea(bool /*buttons*/) {
  pan_comm.Move(60, appservices::kClientHeight, appservices::kClientWidth - 120, appservices::kButtonRow - 60);
}

void DomainForm::RefreshManager() { dictionary_manager::dict_tviews().RefreshTWDetail(RefreshMode()); }

void DomainForm::DataToScreen() {
  bas__domain_name.SetText(Get("DATA", kFields, "domain_name"));
  bas__description.SetText(Get("DATA", kFields, "description"));
  bas__data_type.SetText(Get("DATA", kFields, "data_type"));
  bas__char_input.SetText(Get("DATA", kFields, "char_input"));
  bas__decimals.SetText(Get("DATA", kFields, "decimals"));
  bas__neg_pos.SetText(Get("DATA", kFields, "neg_pos"));
  bas__justification.SetText(Get("DATA", kFields, "justification"));
  ShowCheckBox(bas__upcase, Get("DATA", kFields, "upcase"));
  bas__storage_type.SetText(Get("DATA", kFields, "storage_type"));
  bas__char_stored.SetText(Get("DATA", kFields, "char_stored"));
  bas__dom_name_long.SetText(Get("DATA", kFields, "dom_name_long"));
  bas__format_code.SetText(Get("DATA", kFields, "format_code"));
  bas__format_code_out.SetText(Get("DATA", kFields, "format_code_out"));
  SR01_description.SetText(Get("DATA", kFormat, "description"));
  SR01_format_string.SetText(Get("DATA", kFormat, "format_string"));
  tloc_description.SetText(Get("DATA", kOut, "description"));
  tloc_format_string.SetText(Get("DATA", kOut, "format_string"));
  // Showing a record shows its stored values: the box's forced values are
  // for the user's click.
  showing_record_ = true;
  ShowCheckBox(tloc_chkbox_fld, Get("DATA", kOut, "chkbox_fld"));
  showing_record_ = false;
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
  for (const char* table : {kFormat, kOut})
    for (const char* c : {"description", "format_string"}) out.emplace_back(table, c);
  return out;
}

std::vector<BufferKey> DomainForm::SaveCopyColumns() const {
  std::vector<BufferKey> out;
  for (const appservices::BufferKeySpec& k : Keys()) out.emplace_back(k.table, k.column);
  return out;
}

std::vector<BufferKey> DomainForm::ChangedByOtherColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : kColumns) out.emplace_back(kFields, c);
  return out;
}

void DomainForm::ClearData() {
  for (const char* c : kColumns) Set("DATA", kFields, c, "");
  for (const char* c : {"char_input", "decimals", "char_stored", "byte_char", "byte_char_decf"})
    Set("DATA", kFields, c, "0");
  Set("DATA", kFields, "upcase", "0");
  Set("DATA", kOut, "chkbox_fld", "0");
  for (const char* c : {"description", "format_string"}) {
    Set("DATA", kFormat, c, "");
    Set("DATA", kOut, c, "");
  }
  DataToScreen();
}

void DomainForm::SetDefaults() {
  const std::pair<const char*, std::string> defaults[] = {
      {"data_type", "A"},    {"char_input", "1"},   {"decimals", "0"},    {"neg_pos", "P"},
      {"justification", "L"}, {"storage_type", "A"}, {"char_stored", "1"}, {"unit_stored", "C"},
      {"unit_stor_decf", "C"}, {"byte_char", "1"}, {"byte_char_decf", "1"}, {"latest_update", TodayYYMMDD()}};
  for (const auto& [column, value] : defaults) {
    Set("DATA", kFields, column, value);
    Set("VALID", kFields, column, "Y");
  }
  DataToScreen();
}

void DomainForm::KeepKey() { Set("SAVE", kFields, "domain_name", bas__domain_name.Text()); }

void DomainForm::RestoreKey() { bas__domain_name.SetText(Get("SAVE", kFields, "domain_name")); }

bool DomainForm::SaveChecks(const std::string& mode) {
  // The record as a whole: storage and formats for the data type.
  const std::string type = bas__data_type.Text(), store = bas__storage_type.Text();
  struct Rule {
    std::string refusal;
    int page;
    forms::Control* field;
    const char* emptied;  // the format column emptied with its field, or none
  };
  const std::string data_type = Get("DATA", kFields, "data_type");
  const Rule rules[] = {
      {StoreTypeRefusal(type, store), 0, &bas__storage_type, nullptr},
      {StoredLengthRefusal(store, bas__char_stored.Text()), 0, &bas__char_stored, nullptr},
      {type == "D" && Get("DATA", kFields, "format_code").empty() ? "Date requires global input format." : "", 0,
       &bas__data_type, nullptr},
      {type == "D" && Get("DATA", kFields, "format_code_out").empty() ? "Date requires global output format." : "",
       0, &bas__data_type, nullptr},
      {PredefinedRefusal(data_type, Get("DATA", kFields, "format_code")), 1, &bas__format_code, "format_code"},
      {PredefinedRefusal(data_type, Get("DATA", kFields, "format_code_out")), 1, &bas__format_code_out,
       "format_code_out"}};
  for (const Rule& r : rules) {
    if (r.refusal.empty()) continue;
    Refuse(r.refusal);
    if (r.emptied) {
      // The refused code leaves the record as well as the field: a field
      // left empty takes nothing in by itself, so the next save would
      // refuse the same code again.
      static_cast<forms::TextBox*>(r.field)->SetText("");
      Set("DATA", kFields, r.emptied, "");
    }
    ShowPage(r.page);
    try {
      r.field->SetFocus();
    } catch (const forms::RuntimeError&) {
    }
    return false;
  }
  if (mode != "INSERT") return NumbersAreWhole();
  ScreenToData();
  std::string result = "Y";
  for (const char* c : {"domain_name", "char_input", "char_stored"})
    if (Get("VALID", kFields, c) != "Y") result = "N";
  if (Get("DATA", kFields, "data_type") == "D" &&
      (Get("DATA", kFields, "format_code").empty() || Get("DATA", kFields, "format_code_out").empty()))
    result = "C";
  if (result == "Y") return NumbersAreWhole();
  Refuse(result == "N" ? "Check all fields for valid input" : "Check fields with database validations for valid input");
  FocusBack();
  return false;
}

bool DomainForm::NumbersAreWhole() {
  // Numbers reach the statement as numbers: each must be a whole number.
  for (const char* c : {"char_input", "decimals", "char_stored"}) {
    std::string number;
    if (!WholeNumber(Get("DATA", kFields, c), number) || platform::Trim(Get("DATA", kFields, c)).empty()) {
      Refuse("Invalid numeric data");
      FocusBack();
      return false;
    }
  }
  return true;
}

bool DomainForm::ConfirmSave(const std::string& mode) {
  if (mode != "UPDATE") return true;
  const std::string& letters = design::gVsDdlAlter;
  if (letters != "A" && letters != "AD") return true;
  if (Get("DATA", kFields, "storage_type") == Get("SAVE", kFields, "storage_type") &&
      Get("DATA", kFields, "char_stored") == Get("SAVE", kFields, "char_stored"))
    return true;
  std::string source = design::ODBC_getInfo("SQL_DATA_SOURCE_NAME") + ", " + design::ODBC_getInfo("SQL_DBMS_NAME");
  const std::string database = design::ODBC_getInfo("SQL_DATABASE_NAME");
  if (!platform::Trim(database).empty()) source += ", " + database;
  const bool whole_table = letters == "A";
  const std::string lines[] = {
      "The Design Database currently in use is:",
      "",
      source,
      "",
      whole_table ? "Note that this database does not support ALTER or DROP of a column."
                  : "Note that this database does not support ALTER of a column.",
      "Modifying a domain can have an impact on columns in many different tables.",
      whole_table ? "If you proceed, you will loose all prototyping data (entire table) for the affected tables "
                    "(DROP TABLE and CREATE TABLE will be performed)."
                  : "If you proceed, you will loose prototyping data for all affected columns (DROP COLUMN and ADD "
                    "COLUMN will be performed).",
      "",
      "Continue?"};
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
  return forms::MsgBox(text, forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) == forms::vbYes;
}

void DomainForm::ShowPage(int page, bool focus) {
  if (showing_page_) return;
  showing_page_ = true;
  if (tab_attributes.Tab() != page) tab_attributes.SetTab(page);
  showing_page_ = false;
  attr_frame.SetVisible(page == 0);
  ext1_frame.SetVisible(page == 1);
  const std::string mode = platform::Trim(State().FormMode);
  if (!focus || mode.empty() || mode == "SHOW") return;
  try {
    (page == 0 ? static_cast<forms::Control&>(bas__description) : bas__format_code).SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

void DomainForm::ApplyDataType(bool enable) {
  const std::string type = bas__data_type.Text();
  const bool locked = tloc_chkbox_fld.Value() == 1;
  const bool decimals = !locked && type != "A" && type != "D";
  const bool upcase = !locked && type != "N";
  if (enable || !decimals) {
    bas__decimals.SetEnabled(decimals);
    bas__neg_pos.SetEnabled(decimals);
  }
  if (enable || !upcase) bas__upcase.SetEnabled(upcase);
}

void DomainForm::ApplyFormatPage() {
  const std::string type = Get("DATA", kFields, "data_type");
  const std::string shown = bas__data_type.Text();
  const bool formats = shown == "D" || shown == "N" || (shown.empty() && (type == "D" || type == "N"));
  tab_attributes.SetTabEnabled(1, formats);
  EnableTwins(com_ext_1(), com_ext_1_alt, formats);
  if (!formats && tab_attributes.Tab() == 1) ShowPage(0);
}

void DomainForm::CheckBoxClicked() {
  if (showing_record_) return;
  const bool on = tloc_chkbox_fld.Value() == 1;
  if (on) {
    bas__data_type.SetText("A");
    bas__char_input.SetText("1");
    bas__storage_type.SetText("A");
    bas__char_stored.SetText("1");
    bas__decimals.SetText("0");
    bas__justification.SetText("L");
    bas__neg_pos.SetText("P");
    bas__upcase.SetValue(0);
  }
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__data_type, &bas__char_input, &bas__storage_type, &bas__char_stored, &bas__decimals,
           &bas__justification, &bas__neg_pos, &bas__upcase})
    c->SetEnabled(!on);
  if (on) ApplyFormatPage();
}

void DomainForm::OpenFinder(int n) {
  if (n == 1) State().LookupTable = kFormat;
  if (n == 3) State().LookupTable = "qvd_libdef_gl_format_out";
  if (n == 1 || n == 3) find::fmtfi_ss_OpenForm("domma_mB", N(), Caption, this);
  if (n == 4) find::rswfi_ss_OpenForm("domma_mB", N(), Caption, this);
}

std::string DomainForm::FuncCaption(int n) const {
  if (n == 1 || n == 3) return "...               ";
  if (n == 4) return "Reserved Words... ";
  return "";
}

void DomainForm::PopupItems() {
  // Reserved Words also through its twin in the full row.
  if (!(com_func_4_alt.Enabled() && com_func_4_alt.Visible())) return;
  ShowPopupFunction(4, FuncCaption(4));
  // The popup command presses the own button, which lies covered behind
  // the full row: it takes the press until the next field enables the
  // buttons again.
  Func(4).SetEnabled(true);
}

void DomainForm::KeyAreaEntered() {
  EnableTwins(com_ext_1(), com_ext_1_alt, false);
  tab_attributes.SetTabEnabled(1, false);
  bas__dom_name_long.SetEnabled(true);
}

void DomainForm::AttributesEntered() {
  ApplyFormatPage();
  if (State().FormMode == "UPDATE") bas__dom_name_long.SetEnabled(false);
  ApplyFieldAccess();
  if (!(appservices::gVsEnterFromField == "Y" && State().FormMode == "UPDATE")) ShowPage(0);
}

void DomainForm::BrowseEnded() {
  // By the data type alone; nothing is enabled here.
  const std::string type = bas__data_type.Text();
  if (type == "A" || type == "D") {
    bas__decimals.SetEnabled(false);
    bas__neg_pos.SetEnabled(false);
  }
  if (type == "N") bas__upcase.SetEnabled(false);
}

void DomainForm::RecordRestored() {
  Set("DATA", kOut, "chkbox_fld", Get("SAVE", kOut, "chkbox_fld"));
  DataToScreen();
  ApplyFieldAccess();
}

void DomainForm::ApplyFieldAccess() {
  // The fields of the record both ways: those locked for the record shown
  // before are free again unless this one is a check box.
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__data_type, &bas__char_input, &bas__storage_type, &bas__char_stored, &bas__justification})
    c->SetEnabled(tloc_chkbox_fld.Value() != 1);
  ApplyDataType(true);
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
  // Through the middleware switch, as the other data calls.
  std::string table, table_name, column_name, allowed = "Y";
  if (appservices::CallDataProcedure("ChkDel", [&] { return domma_mc_ChkDel(N(), table, table_name, column_name, allowed); }) != 0)
    return false;
  if (design::gVsIoStatus == "UNEXP_ERROR") {
    Refuse(UnexpectedWriteError() + ": " + design::gVsIoStatus);
    return false;
  }
  // The check reports its answer with a status of its own: a status still
  // that of the record's read means no check ran, and the domain counts as
  // used.
  if (design::gVsIoStatus == appservices::kIoSuccess) allowed = "N";
  if (allowed != "N") return true;
  design::ODBC_rollback();
  Refuse("Deletion of domain " + Get("DATA", kFields, "domain_name") + " is not allowed.\n\nDomain found in table " +
         table_name + " on column " + column_name + ".");
  return false;
}

std::string DomainForm::CheckNumber(forms::TextBox& box, const char* zero_message) {
  const std::string t = platform::Trim(box.Text());
  std::string number;
  // A signed number is a number; a count of 0 or less is told as such.
  if (t.empty() || !WholeNumber(t, number)) return "Invalid numeric data";
  if (zero_message && std::stol(number) <= 0) return zero_message;
  return "";
}

std::string DomainForm::CheckStorage() {
  if (!InList(bas__storage_type)) return "Alpha, Integer, Time, Floating, Varying.";
  return StoreTypeRefusal(bas__data_type.Text(), bas__storage_type.Text());
}

std::string DomainForm::CheckFormat(forms::TextBox& box, const char* related) {
  empty_refused_format_ = false;
  // Only an empty field goes without a look-up; blanks are looked up.
  if (box.Text().empty()) return "";
  ScreenToData();
  CallGetRecord("READ_RELATED", related);
  if (design::gVsIoStatus != appservices::kIoSuccess) return "Format does not exist.";
  const std::string refusal = PredefinedRefusal(Get("DATA", kFields, "data_type"), box.Text());
  empty_refused_format_ = !refusal.empty();
  return refusal;
}

}  // namespace dict_domains
