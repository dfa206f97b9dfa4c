#include "design/builder/mtab/design_module_form.h"

#include <algorithm>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/connections/define_form.h"
#include "design/builder/find/finders.h"
#include "design/builder/mtab/design_module_data.h"
#include "design/builder/project_files/current_project.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"

namespace mtab {

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::FieldRules;

namespace {

constexpr const char* kRelations = "qvd_libdef_relations";

// One step of a transfer: a control that refuses its value is passed over.
void Each(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
  }
}

// What every family clears to "0", sets for a new module, compares and
// puts back, and says on its shared fields.
const std::vector<std::string> kZeroColumns = {
    "window_nr", "start_row", "start_col",      "nr_rows",        "nr_cols",     "video_type",
    "gen_version", "page_rows", "page_cols",    "end_row",        "end_col",     "start_row_page",
    "start_col_page", "max_page_sel"};
const std::vector<std::pair<std::string, std::string>> kDefaults = {
    {"q_cop_def_val", "N"},   {"q_update_ok", "Y"},   {"q_storing_ok", "Y"},     {"window_nr", "0"},
    {"start_row", "1"},       {"start_col", "1"},     {"nr_rows", "21"},         {"nr_cols", "80"},
    {"video_type", "0"},      {"border", "N"},        {"output_dir", "SRC"},     {"gen_date", "%TODAY%"},
    {"page_rows", "21"},      {"page_cols", "80"},    {"row_adr_type", "R"},     {"new_page", "N"},
    {"q_extra_page", "Y"},    {"programmer_date", "%SHORTDATE%"}, {"first_panel", "KK"},
    {"max_page_sel", "0"},    {"latest_update", "%TODAY%"}, {"design_version", "3.1"}};
const std::vector<FieldHelp> kHelp = {
    {"bas__module_name",
     "Module Name",
     {"Design Module Name.", "This will be the name used in the generated server source files."}},
    {"bas__description", "Description", {"Brief description of the Design Module."}},
    {"bas__programmer_sign", "Signature", {"Designers signature."}},
    {"bas__programmer_date", "Design Date", {"Date when the Design Module was designed."}},
    {"bas__screen_heading", "Window Title", {"Text displayed in the form title bar."}},
    {"bas__program_name",
     "Window Id",
     {"Short name identifying a form.",
      "This name is used as the suffix supplied in the title bar of a called Design Module form."}}};

bool Has(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

appservices::MaintenanceSupport* NewDesignModuleSupport(const FormFamily& family,
                                                         std::vector<appservices::BufferKeySpec> keys,
                                                         appservices::MaintenanceSupport::Factory make) {
  auto* s = new appservices::MaintenanceSupport(family.prefix + "_mB", std::move(keys), std::move(make));
  const FormFamily* f = &family;
  appservices::RegisterFindCaller(
      family.prefix + "_mB",
      {[f](const std::string& child, int child_n, const std::string& caller, int caller_n) {
         DesignModuleDisableForm(*f, child, child_n, caller, caller_n);
       },
       [f](const std::string& child, int child_n, const std::string& caller, int caller_n) {
         DesignModuleReturnFromFind(*f, child, child_n, caller, caller_n);
       }});
  return s;
}

DesignModuleForm& DesignModuleWindow(const FormFamily& family, int n) {
  return static_cast<DesignModuleForm&>(*family.support().mVoForms.at(static_cast<std::size_t>(n)));
}

void DesignModuleDisableForm(const FormFamily& family, const std::string& child, int child_n,
                             const std::string& caller, int caller_n) {
  try {
    if (child == family.prefix + "_m1") DocDataToScreen(family.docs(), child_n, caller_n);
    if (caller == family.prefix + "_mB") DesignModuleWindow(family, caller_n).SetEnabled(false);
    if (caller == family.prefix + "_m1") family.docs().forms.at(static_cast<std::size_t>(caller_n))->SetEnabled(false);
  } catch (...) {
  }
}

void DesignModuleReturnFromFind(const FormFamily& family, const std::string& child, int child_n,
                                const std::string& caller, int caller_n) {
  const std::string main_name = family.prefix + "_mB", doc_name = family.prefix + "_m1";
  DocWindows& docs = family.docs();
  try {
    int main = caller_n;
    if (caller == doc_name) main = docs.state.at(static_cast<std::size_t>(caller_n)).CallerIndex;
    if (appservices::gVsFindOk != "N") {
      if (child == doc_name) {
        DocScreenToData(docs, child_n, main);
      } else if (child == "tabfi_sB") {
        appservices::gVsFindReturned = "Y";
        family.support().SetBufferValue("DATA", kGeneral, "table_name", main,
                                        find::tabfi_ss_GetBufferValue("CURR", kRelations, "table_name", child_n));
      }
    }
    if (caller == main_name) {
      DesignModuleForm& form = DesignModuleWindow(family, caller_n);
      form.BackFromFinder();
    } else if (caller == doc_name) {
      DocWindow& w = *docs.forms.at(static_cast<std::size_t>(caller_n));
      w.SetEnabled(true);
      try {
        w.SetFocus();
      } catch (const forms::RuntimeError&) {
      }
      DocDataToScreen(docs, caller_n, main);
    }
  } catch (...) {
  }
}

// ---- the window -------------------------------------------------------------

DesignModuleForm::DesignModuleForm(const FormFamily& family)
    : TemplateForm(family.prefix + "_mB", family.caption, family.support()), family_(family) {
  MaxButton = false;
  bas__module_name.SetContainer(&key_frame);
  t_bas__module_name.SetContainer(&key_frame);
  t_bas__module_name.Caption = "Module Name:";
  // A family without a guide has no Guide Me panel in its key frame.
  com_guide.SetVisible(!family.guide_id.empty());
  bas__module_name.MaxLength = 15;
  const std::pair<forms::Label*, const char*> labels[] = {
      {&t_description, "Description:"},       {&t_programmer_sign, "Signature:"},
      {&t_programmer_date, "Design Date:"},   {&t_pc_shortname, "Short Name:"},
      {&t_table_name, "Table Name:"},         {&t_screen_heading, "Window Title:"},
      {&t_program_name, "Window Id:"},        {&t_design_version, "Version:"}};
  for (auto [label, caption] : labels) {
    label->SetContainer(&attr_frame);
    label->Caption = caption;
  }
  const std::pair<forms::TextBox*, int> boxes[] = {
      {&bas__description, 60}, {&bas__programmer_sign, 3},  {&bas__programmer_date, 6},
      {&bas__pc_shortname, 7}, {&bas__table_name, 20},      {&bas__screen_heading, 60},
      {&bas__program_name, 30}, {&SR01_comment_text, 25},   {&bas__design_version, 5}};
  for (auto [box, length] : boxes) {
    box->SetContainer(&attr_frame);
    box->MaxLength = length;
  }
  for (forms::TextBox* shown : {&SR01_comment_text, &bas__design_version}) {
    shown->Locked = true;
    shown->TabStop = false;
  }
  Func(1).SetContainer(&attr_frame);
  Func(1).Caption = "...";
  // The hidden buttons' own captions.
  com_attributes.Caption = "at";
  com_extattr.Caption = "ea";
  com_undo.Caption = "ur";
  com_help.Caption = "fh";
  for (int i = 2; i <= 8; ++i) {
    Numbered("com_ext_", i).Caption = "EF" + std::to_string(i);
    Func(i).Caption = "C" + std::to_string(i);
  }
  // The Documentation buttons: on the row of command buttons, and alone on
  // a panel of its own when the row is not shown.
  com_ext_1_alt.SetContainer(&pan_comm);
  com_ext_1_alt.Caption = "D&ocumentation...";
  com_ext_1.SetContainer(&pan_comm_1);
  com_ext_1.Caption = "D&ocumentation...";
  com_ext_1.Click += [this] { OpenDocumentation(1); };
  com_ext_1_alt.Click += [this] { OpenDocumentation(1); };

  FieldRules key = Rules(bas__module_name);
  key.func_flags = "NNNNNNNN";
  key.key_field = true;
  // The key field offers no look-up: the one of the field before is cleared.
  key.own_lookup_table = true;
  key.check = [this] { return CheckModuleName(); };
  key.valid = {kGeneral, "module_name"};
  key.refocus_on_fail = true;
  // Whether this entry of the key field came in the key area: one that
  // leaves the attribute area ends with the return to the key area.
  bas__module_name.GotFocus += [this] { key_entered_in_key_area_ = State().FormMode == "SHOW"; };
  AddField(key);

  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__description, &bas__programmer_sign, &bas__programmer_date, &bas__pc_shortname, &bas__table_name,
           &bas__screen_heading, &bas__program_name}) {
    FieldRules f = Rules(*c);
    if (c == &bas__table_name) {
      f.lookup_table = kRelations;
      f.check = [this] { return CheckTableName(); };
      f.valid = {kGeneral, "table_name"};
      f.refocus_on_fail = true;
    } else if (c == &bas__pc_shortname) {
      // The third line names the open project's file kind.
      f.help_now = [help = f.help] {
        std::array<std::string, 7> lines = help;
        lines[2] = "This name is used in the project " + project_files::gVsProjectFileExt +
                   " file for source file references.";
        return lines;
      };
      f.check = [this] { return CheckShortName(); };
      f.valid = {kGeneral, "pc_shortname"};
      f.refocus_on_fail = true;
      // A short name another module bears stays in the field for correction.
      f.on_refuse = [this] { bas__pc_shortname.SetText(refused_short_name_); };
    } else if (c == &bas__programmer_date) {
      f.check = [this] { return CheckDate(); };
      f.valid = {kGeneral, "programmer_date"};
      f.refocus_on_fail = true;
    }
    AddField(f);
    // Every field but the table name clears the look-up table.
    if (c != &bas__table_name) c->GotFocus += [this] { State().LookupTable.clear(); };
  }
  // After a new module was saved the key field tells what comes next and
  // opens the Define Form window on the new module (the current one).
  bas__module_name.GotFocus += [this] {
    if (mVsNewModuleSaved != "Y" || !key_entered_in_key_area_ || State().FocusArea != "KEY") return;
    mVsNewModuleSaved = "N";
    forms::MsgBox(family_.guidance, forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
    connections::frmma_bs_OpenForm(family_.define_form_caller, 0, "WOLK_TOP_MENU", this);
  };

  bas__module_name.Change += [this] { FoldCase(bas__module_name, true); };
  bas__table_name.Change += [this] { FoldCase(bas__table_name, true); };
  bas__pc_shortname.Change += [this] { FoldCase(bas__pc_shortname, false); };

  LoadEvent += [this] {
    if (Tag.empty()) return;  // a window that opened another instance and goes
    // The row of command buttons or the Documentation button alone.
    const bool buttons = appservices::gVsFormButtons == "Y";
    pan_comm.ZOrder(buttons ? forms::vbBringToFront : forms::vbSendToBack);
    pan_comm_1.ZOrder(buttons ? forms::vbSendToBack : forms::vbBringToFront);
    pan_comm_1.SetVisible(!buttons);
    for (forms::CommandButton* b : {&com_close, &com_save, &com_delete, &com_ext_1_alt}) b->TabStop = buttons;
    com_ext_1_alt.SetEnabled(buttons);
    com_ext_1.TabStop = !buttons;
    com_ext_1.SetEnabled(!buttons);
    if (!appservices::gVsOpenerCaption.empty() && appservices::gVsOpenerCaption != "WOLK_TOP_MENU")
      Caption = appservices::gVsOpenerCaption + family_.called_caption;
    State().FuncMode[1] = "INSERT";
    bas__module_name.SetText("");
    if (appservices::gVsOpenerName == "NAVIGATOR")
      Set("DATA", kGeneral, "module_name", appservices::gVsCurrModule);
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
  };
}

void DesignModuleForm::TryFocus(forms::Control& c) {
  try {
    c.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

FieldRules DesignModuleForm::Rules(forms::Control& control) {
  FieldRules f;
  f.control = &control;
  f.func_flags = "YNNNNNNN";
  for (const std::vector<FieldHelp>* table : {&kHelp, &family_.help})
    for (const FieldHelp& h : *table) {
      if (h.control != control.name()) continue;
      f.help_label = h.label;
      f.help = h.help;
    }
  return f;
}

std::vector<BufferKey> DesignModuleForm::MaintainedColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : {"description", "programmer_sign", "programmer_date", "pc_shortname", "table_name",
                        "screen_heading", "program_name"})
    out.emplace_back(kGeneral, c);
  for (const std::string& c : family_.edited) out.emplace_back(kGeneral, c);
  for (int i = 1; i <= 7; ++i) out.emplace_back(kGeneral, "handbook_text_" + std::to_string(i));
  out.emplace_back(kRelations, "comment_text");
  out.emplace_back(kGeneral, "design_version");
  return out;
}

void DesignModuleForm::FoldCase(forms::TextBox& box, bool upper) {
  const std::string folded = upper ? platform::ToUpperText(box.Text()) : platform::ToLowerAscii(box.Text());
  if (folded == box.Text()) return;
  const int caret = box.SelStart();
  box.SetText(folded);
  box.SetSelStart(caret);
}

std::vector<std::pair<forms::TextBox*, BufferKey>> DesignModuleForm::TextFields() {
  std::vector<std::pair<forms::TextBox*, BufferKey>> fields = {
      {&bas__module_name, {kGeneral, "module_name"}},     {&bas__description, {kGeneral, "description"}},
      {&bas__programmer_sign, {kGeneral, "programmer_sign"}},
      {&bas__programmer_date, {kGeneral, "programmer_date"}},
      {&bas__pc_shortname, {kGeneral, "pc_shortname"}},   {&bas__table_name, {kGeneral, "table_name"}},
      {&bas__screen_heading, {kGeneral, "screen_heading"}}, {&bas__program_name, {kGeneral, "program_name"}}};
  for (const auto& extra : ExtraTextFields()) fields.push_back(extra);
  return fields;
}

// The base table's comment and the version: after the other text boxes,
// or after the check boxes where the form's field table puts them there.
std::vector<std::pair<forms::TextBox*, BufferKey>> DesignModuleForm::DisplayFields() {
  return {{&SR01_comment_text, {kRelations, "comment_text"}}, {&bas__design_version, {kGeneral, "design_version"}}};
}

void DesignModuleForm::ScreenToData() {
  auto texts = [this](const std::vector<std::pair<forms::TextBox*, BufferKey>>& fields) {
    for (const auto& [box, key] : fields) Each([&] { Set("DATA", key.first, key.second, box->Text()); });
  };
  texts(TextFields());
  if (!DisplayFieldsLast()) texts(DisplayFields());
  for (const auto& [box, column] : CheckBoxes())
    Each([&] { Set("DATA", kGeneral, column, box->Value() == 1 ? "-1" : "0"); });
  if (DisplayFieldsLast()) texts(DisplayFields());
}

void DesignModuleForm::DataToScreen() {
  if (hide_read_) {
    // A module of another building block is read but not shown.
    hide_read_ = false;
    return;
  }
  auto texts = [this](const std::vector<std::pair<forms::TextBox*, BufferKey>>& fields) {
    for (const auto& [box, key] : fields) Each([&] { box->SetText(Get("DATA", key.first, key.second)); });
  };
  texts(TextFields());
  if (!DisplayFieldsLast()) texts(DisplayFields());
  if (CheckBoxTakesAnyNumber())
    for (const auto& [box, column] : CheckBoxes())
      Each([&] {
        const std::string v = platform::Trim(Get("DATA", kGeneral, column));
        const std::size_t digits = !v.empty() && (v[0] == '-' || v[0] == '+') ? 1 : 0;
        if (v.size() > digits && v.find_first_not_of("0123456789", digits) == std::string::npos)
          box->SetValue(v.find_first_not_of('0', digits) == std::string::npos ? 0 : 1);
      });
  for (const auto& [box, column] : CheckBoxes())
    Each([&] {
      const std::string v = Get("DATA", kGeneral, column);
      if (v == "-1") box->SetValue(1);
      if (v == "0") box->SetValue(0);
    });
  if (DisplayFieldsLast()) texts(DisplayFields());
}

void DesignModuleForm::TranslateAfterRead() {
  const std::string buffer = appservices::gVsReadIntoCurr == "Y" ? "CURR" : "DATA";
  for (const std::string& c : family_.check_boxes) {
    const std::string v = Get(buffer, kGeneral, c);
    if (v == "Y") Set(buffer, kGeneral, c, "-1");
    if (v == "N") Set(buffer, kGeneral, c, "0");
  }
  if (buffer == "DATA")
    hide_read_ = !(Has(family_.blocks, Get("DATA", kGeneral, "build_block")) || State().FormMode == "INSERT");
}

int DesignModuleForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return family_.get_record(read_mode, N(), related);
}

void DesignModuleForm::FunctionClicked(int n) {
  if (n == 1) State().LookupTable = kRelations;
}

void DesignModuleForm::OpenFinder(int n) {
  if (n != 1) return;
  // The chosen table's dictionary row is read when the finder has closed.
  State().LookupTable = kRelations;
  find::tabfi_ss_OpenForm(family_.prefix + "_mB", N(), Caption, this);
}

forms::Picture FuncButtonPicture(int n, bool on) {
  return forms::LoadPicture("com_func_" + std::to_string(n) + (on ? "_enabled" : "_disabled"));
}

void DesignModuleForm::FuncButtonSet(int n, bool on) {
  Func(n).Picture = FuncButtonPicture(n, on);
}

void DesignModuleForm::PreWrite() {
  for (const std::string& c : family_.check_boxes) {
    const std::string v = Get("DATA", kGeneral, c);
    if (v == "-1") Set("DATA", kGeneral, c, "Y");
    if (v == "0") Set("DATA", kGeneral, c, "N");
  }
}

void DesignModuleForm::OpenDocumentation(int extension) {
  ScreenToData();
  if (extension == 1) DocOpenForm(family_.docs(), N(), Caption, this);
}

std::vector<BufferKey> DesignModuleForm::SaveCopyColumns() const {
  std::vector<BufferKey> out = ChangedByOtherColumns();
  out.emplace_back(kRelations, "comment_text");
  out.emplace_back(kRelations, "table_name");
  return out;
}

std::vector<BufferKey> DesignModuleForm::ChangedByOtherColumns() const {
  std::vector<BufferKey> out;
  for (const std::string& c : family_.columns()) out.emplace_back(kGeneral, c);
  return out;
}

void DesignModuleForm::ClearData() {
  for (const std::string& c : family_.columns())
    Set("DATA", kGeneral, c,
        Has(kZeroColumns, c) || Has(family_.zero_columns, c) ? "0" : c == "latest_update" ? "1858-11-17" : "");
  Set("DATA", kRelations, "comment_text", "");
  DataToScreen();
}

void DesignModuleForm::SetDefaults() {
  const std::string today = appservices::TodayYymmdd();
  std::vector<std::pair<std::string, std::string>> defaults = family_.defaults;
  defaults.insert(defaults.end(), kDefaults.begin(), kDefaults.end());
  for (const auto& [column, value] : defaults) {
    if (value == "%SHORTDATE%") {
      std::string date;
      if (appservices::TodayShortDate(date)) Set("DATA", kGeneral, column, date);
    } else {
      Set("DATA", kGeneral, column, value == "%TODAY%" ? today : value);
    }
    Set("VALID", kGeneral, column, "Y");
  }
  // A table name refused in an earlier record does not stand against this one.
  Set("VALID", kGeneral, "table_name", "Y");
  DataToScreen();
}

void DesignModuleForm::KeepKey() { Set("SAVE", kGeneral, "module_name", bas__module_name.Text()); }

void DesignModuleForm::RestoreKey() { bas__module_name.SetText(Get("SAVE", kGeneral, "module_name")); }

void DesignModuleForm::MovedOverStatus() {
  if (Loaded() && !Tag.empty()) ShowStatusText("all", N());
}

bool DesignModuleForm::AcceptExisting() {
  const std::string block = Get("DATA", kGeneral, "build_block");
  if (Has(family_.blocks, block)) return true;
  Refuse("Design Module " + bas__module_name.Text() + ".\n\nThis Module already exist as " + block +
         " building block.");
  appservices::gVsSkipFieldCheck = "Y";
  bas__module_name.SetText(Get("SAVE", kGeneral, "module_name"));
  TryFocus(bas__module_name);
  if (!RefusalKeepsFieldEntry()) appservices::gVsAttrFromField = "N";
  return false;
}

void DesignModuleForm::AttributesEntered() {
  const bool insert = State().FormMode == "INSERT";
  if (insert) {
    MakeCurrent("", "");
    Set("VALID", kGeneral, "pc_shortname", "N");
    for (forms::Control* c : KeptOnUpdate()) c->SetEnabled(true);
  } else {
    MakeCurrent(Get("DATA", kGeneral, "module_name"), Get("DATA", kGeneral, "build_block"));
    const bool no_short = platform::Trim(Get("DATA", kGeneral, "pc_shortname")).empty();
    bas__pc_shortname.SetEnabled(no_short);
    Set("VALID", kGeneral, "pc_shortname", no_short ? "N" : "Y");
    for (forms::Control* c : KeptOnUpdate()) c->SetEnabled(false);
  }
  const bool buttons = appservices::gVsFormButtons == "Y";
  com_ext_1_alt.SetEnabled(buttons);
  // The popup's Documentation item presses com_ext_1: it takes the press
  // also while its panel lies behind the row of command buttons.
  com_ext_1.SetEnabled(!buttons || !family_.popup_documentation.empty());
  // Entered from a field: its function buttons follow the new mode.
  if (FuncButtonsFollowAttributeEntry()) family_.enable_func_buttons(*this, N(), 0);
}

void DesignModuleForm::KeyAreaEntered() {
  com_ext_1.SetEnabled(false);
  com_ext_1_alt.SetEnabled(false);
  bas__pc_shortname.SetEnabled(true);
  for (forms::Control* c : KeptOnUpdate()) c->SetEnabled(true);
}

void DesignModuleForm::AfterBrowse() {
  MakeCurrent(Get("DATA", kGeneral, "module_name"), Get("DATA", kGeneral, "build_block"));
}

void DesignModuleForm::MakeCurrent(const std::string& module, const std::string& block) {
  appservices::gVsCurrModule = module;
  appservices::gVsCurrBuildBlock = block;
  Set("DATA", "tmp", "CurrModule", module);
  Set("DATA", "tmp", "CurrBblock", block);
  appservices::WOLK_SetToolbarImages();
}

void DesignModuleForm::RestoreCurrentObject() {
  if (appservices::gVsFirstActivate == "Y") return;
  appservices::gVsCurrModule = Get("DATA", "tmp", "CurrModule");
  appservices::gVsCurrBuildBlock = Get("DATA", "tmp", "CurrBblock");
}

void DesignModuleForm::PopupItems() {
  if (family_.popup_documentation.empty() || State().FocusArea != "FLD" || !appservices::gVoMdiFrame) return;
  if (auto* m = dynamic_cast<forms::MenuItem*>(appservices::gVoMdiFrame->Find("mtab_popup_com_ext_1"))) {
    m->SetEnabled(true);
    m->SetVisible(true);
    m->Caption = family_.popup_documentation;
  }
}

std::string DesignModuleForm::DeleteQuestion() const {
  return "Important!\nBefore You delete the Design Module You have to remove it from all Projects where it is "
         "used.\nUse 'Remove Design Module from Project...' in the 'Project' Menu.\n\nDelete record?";
}

// A chosen table: once its row is read, the table name field is next, and
// leaving it checks the table.
void DesignModuleForm::ReadRelatedAfterFind(const std::string& lookup_table) {
  family_.call_get_record("READ_RELATED", N(), lookup_table, 0);
}

void DesignModuleForm::RelatedRowRead(const std::string& lookup_table) {
  if (lookup_table == kRelations) TryFocus(bas__table_name);
}

bool DesignModuleForm::SaveChecks(const std::string& mode) {
  if (mode == "UPDATE") {
    if (Get("VALID", kGeneral, "pc_shortname") != "Y") {
      Refuse("Short Name is Mandatory.");
      TryFocus(bas__pc_shortname);
      return false;
    }
    return true;
  }
  std::string outcome;
  // A table name its check refused is not saved either.
  if (Get("VALID", kGeneral, "module_name") != "Y" || Get("VALID", kGeneral, "table_name") == "N")
    outcome = "invalid";
  if (Get("VALID", kGeneral, "pc_shortname") != "Y") outcome = "short";
  if (Get("DATA", kGeneral, "table_name").empty()) outcome = "table";
  if (outcome.empty()) return true;
  if (outcome == "table") {
    Refuse("Table Name is Mandatory.");
    TryFocus(bas__table_name);
  } else if (outcome == "short") {
    Refuse("Short Name is Mandatory.");
    TryFocus(bas__pc_shortname);
  } else {
    Refuse("Check all fields for valid input.");
    FocusBack();
  }
  return false;
}

int DesignModuleForm::SaveRecordData(const std::string& mode) {
  deleting_ = false;
  return family_.save_record(mode, N());
}

int DesignModuleForm::DeleteRecordData() {
  deleting_ = true;
  return family_.delete_record(N());
}

void DesignModuleForm::RefreshManager() {
  if (deleting_) {
    deleting_ = false;
    MakeCurrent("", "");
    return;
  }
  const bool insert = State().FormMode == "INSERT";
  MakeCurrent(Get("DATA", kGeneral, "module_name"),
              insert ? family_.blocks.front() : Get("DATA", kGeneral, "build_block"));
  if (insert) mVsNewModuleSaved = "Y";
}

bool DesignModuleForm::DeleteAllowed() {
  std::string referencing, allowed = "Y";
  // A check that could not read the design database allows nothing: the
  // module might be in use.
  if (family_.chk_del(N(), referencing, allowed) != 0) {
    Refuse("Where-used check of module " + Get("DATA", kGeneral, "module_name") + " failed.\r\n" +
           appservices::WOLK_SrvErrorText());
    return false;
  }
  if (allowed != "N") return true;
  Refuse("Deletion of module " + Get("DATA", kGeneral, "module_name") + " is not allowed.\n\nIs called from module " +
         referencing + ".");
  return false;
}

std::string DesignModuleForm::CheckModuleName() {
  return platform::Trim(bas__module_name.Text()).empty() ? "Module Name is Mandatory." : "";
}

std::string DesignModuleForm::CheckShortName() {
  const std::string text = bas__pc_shortname.Text();
  if (platform::Trim(text).empty()) {
    // Left empty: not valid, but nothing to say until the save.
    Set("VALID", kGeneral, "pc_shortname", "N");
    return "";
  }
  if (text == Get("SAVE", kGeneral, "pc_shortname")) return "";
  std::string owner;
  forms::Screen().SetMousePointer(forms::vbHourglass);
  family_.find_short_name(text, owner);
  forms::Screen().SetMousePointer(forms::vbDefault);
  if (design::gVsIoStatus != appservices::kIoSuccess) return "";
  refused_short_name_ = text;
  return "Short Name must be unique.\nEntered name already exist for module " + owner + ".";
}

std::string DesignModuleForm::CheckDate() {
  return appservices::IsShortDate(bas__programmer_date.Text()) ? "" : "Invalid date.";
}

}  // namespace mtab
