#include "design/builder/mtab/mtab_form.h"

#include <cctype>
#include <ctime>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/find/finders.h"
#include "design/builder/mtab/design_module_data.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace mtab {

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::FieldRules;

namespace {

constexpr const char* kRelations = "qvd_libdef_relations";

// The columns the form and its documentation window edit, with the two
// shown read-only: what the change test compares and the undo puts back.
std::vector<BufferKey> EditedColumns() {
  std::vector<BufferKey> out;
  for (const char* c : {"description", "programmer_sign", "programmer_date", "pc_shortname", "table_name",
                        "screen_heading", "program_name", "storage_code", "modify_code", "delete_code"})
    out.emplace_back(kGeneral, c);
  for (int i = 1; i <= 7; ++i) out.emplace_back(kGeneral, "handbook_text_" + std::to_string(i));
  out.emplace_back(kRelations, "comment_text");
  out.emplace_back(kGeneral, "design_version");
  return out;
}

// One step of a transfer: a control that refuses its value is passed over.
void Each(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
  }
}

void SafeFocus(forms::Control& c) {
  try {
    c.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

}  // namespace

appservices::MaintenanceSupport& mtbma_ms() {
  static appservices::MaintenanceSupport* support = [] {
    auto* s = new appservices::MaintenanceSupport("mtbma_mB", DesignModuleKeys(),
                                                  [] { return std::make_unique<MtabForm>(); });
    appservices::RegisterFindCaller("mtbma_mB", {mtbma_ms_DisableForm, mtbma_ms_ReturnFromFind});
    return s;
  }();
  return *support;
}

MtabForm& mtbma_mB(int n) { return static_cast<MtabForm&>(*mtbma_ms().mVoForms.at(static_cast<std::size_t>(n))); }

void mtbma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  appservices::gVsSkipFieldCheck = "Y";
  mtbma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

void mtbma_ms_OpenForm(const appservices::CallingContext& context) {
  mtbma_ms_OpenForm(context.caller_name, context.caller_instance, context.context_word, context.caller_form);
}

void mtbma_ms_DataToScreen(int n) { mtbma_mB(n).DataToScreen(); }
void mtbma_ms_ScreenToData(int n) { mtbma_mB(n).ScreenToData(); }

void mtbma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  try {
    if (child == "mtbma_m1") mtbma_ms_DataToScreenM1(child_n, caller_n);
    if (caller == "mtbma_mB") mtbma_mB(caller_n).SetEnabled(false);
    if (caller == "mtbma_m1") mtbm1().forms.at(static_cast<std::size_t>(caller_n))->SetEnabled(false);
  } catch (...) {
  }
}

void mtbma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  try {
    int main = caller_n;
    if (caller == "mtbma_m1") main = mtbm1().state.at(static_cast<std::size_t>(caller_n)).CallerIndex;
    if (appservices::gVsFindOk != "N") {
      if (child == "mtbma_m1") {
        mtbma_ms_ScreenToDataM1(child_n, main);
      } else if (child == "tabfi_sB") {
        appservices::gVsFindReturned = "Y";
        mtbma_ms_SetBufferValue("DATA", kGeneral, "table_name", main,
                                find::tabfi_ss_GetBufferValue("CURR", kRelations, "table_name", child_n));
      }
    }
    if (caller == "mtbma_mB") {
      MtabForm& form = mtbma_mB(caller_n);
      form.SetEnabled(true);
      try {
        form.SetFocus();
      } catch (const forms::RuntimeError&) {
      }
      form.DataToScreen();
      // A chosen table: the table name field is next.
      if (child == "tabfi_sB" && appservices::gVsFindOk != "N") SafeFocus(form.bas__table_name);
    } else if (caller == "mtbma_m1") {
      DocWindow& w = *mtbm1().forms.at(static_cast<std::size_t>(caller_n));
      w.SetEnabled(true);
      try {
        w.SetFocus();
      } catch (const forms::RuntimeError&) {
      }
      mtbma_ms_DataToScreenM1(caller_n, main);
    }
  } catch (...) {
  }
}

// ---- the window -------------------------------------------------------------

MtabForm::MtabForm() : TemplateForm("mtbma_mB", "Maintain M TAB", mtbma_ms()) {
  MaxButton = false;
  bas__module_name.SetContainer(&key_frame);
  t_module_name.SetContainer(&key_frame);
  t_module_name.Caption = "Module Name:";
  t_module_name.Move(120, 300, 1600, 240);
  bas__module_name.Move(1800, 240, 2000, 300);
  bas__module_name.MaxLength = 15;
  struct Placed {
    forms::Label* label;
    forms::TextBox* box;
    const char* caption;
    int max_length;
    int width;
  };
  const Placed placed[] = {{&t_description, &bas__description, "Description:", 60, 4800},
                           {&t_programmer_sign, &bas__programmer_sign, "Signature:", 3, 600},
                           {&t_programmer_date, &bas__programmer_date, "Design Date:", 6, 900},
                           {&t_pc_shortname, &bas__pc_shortname, "Short Name:", 7, 1100},
                           {&t_table_name, &bas__table_name, "Table Name:", 20, 2400},
                           {&t_screen_heading, &bas__screen_heading, "Window Title:", 60, 4800},
                           {&t_program_name, &bas__program_name, "Window Id:", 30, 3000}};
  int top = 240;
  for (const Placed& p : placed) {
    p.label->SetContainer(&attr_frame);
    p.box->SetContainer(&attr_frame);
    p.label->Caption = p.caption;
    p.label->Move(120, top + 40, 1300, 240);
    p.box->Move(1440, top, p.width, 285);
    p.box->MaxLength = p.max_length;
    top += 300;
  }
  SR01_comment_text.SetContainer(&attr_frame);
  SR01_comment_text.Move(3960, 1440, 2600, 285);
  SR01_comment_text.MaxLength = 25;
  SR01_comment_text.Locked = true;
  SR01_comment_text.TabStop = false;
  Func(1).SetContainer(&attr_frame);
  Func(1).Caption = "...";
  Func(1).Move(3870, 1440, 90, 285);
  t_design_version.SetContainer(&attr_frame);
  bas__design_version.SetContainer(&attr_frame);
  t_design_version.Caption = "Version:";
  t_design_version.Move(5100, 580, 700, 240);
  bas__design_version.Move(5850, 540, 700, 285);
  bas__design_version.MaxLength = 5;
  bas__design_version.Locked = true;
  bas__design_version.TabStop = false;
  Frame3D1.SetContainer(&attr_frame);
  Frame3D1.Caption = "Table Operations";
  Frame3D1.Move(5100, 900, 1500, 1000);
  int check_top = 200;
  for (auto [box, caption] : {std::pair<forms::CheckBox*, const char*>{&bas__storage_code, "Insert"},
                              {&bas__modify_code, "Update"},
                              {&bas__delete_code, "Delete"}}) {
    box->SetContainer(&Frame3D1);
    box->Caption = caption;
    box->Move(120, check_top, 1200, 240);
    check_top += 260;
  }
  // The Documentation buttons: on the row of command buttons, and alone on
  // a panel of its own when the row is not shown.
  com_ext_1_alt.SetContainer(&pan_comm);
  com_ext_1_alt.Caption = "D&ocumentation...";
  com_ext_1_alt.Move(4860, 45, 1785, 330);
  pan_comm_1.Move(60, appservices::kClientHeight, appservices::kClientWidth - 120, appservices::kButtonRow - 60);
  com_ext_1.SetContainer(&pan_comm_1);
  com_ext_1.Caption = "D&ocumentation...";
  com_ext_1.Move(90, 30, 1785, 375);
  com_ext_1.Click += [this] { OpenDocumentation(1); };
  com_ext_1_alt.Click += [this] { OpenDocumentation(1); };
  Frame3D1.MouseDown += [this](int button, int, forms::Twips, forms::Twips) {
    if (button != 2) return;
    appservices::gVsSkipFieldCheck = "Y";
    ShowPopupMenu();
  };
  // The base table picker: the mouse press empties the table name.
  Func(1).MouseDown += [this](int, int, forms::Twips, forms::Twips) {
    bas__table_name.SetText("");
    appservices::gVsSkipFieldCheck = "Y";
  };

  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__module_name, &bas__description, &bas__programmer_sign, &bas__programmer_date, &bas__pc_shortname,
           &bas__table_name, &Func(1), &bas__screen_heading, &bas__program_name, &bas__storage_code,
           &bas__modify_code, &bas__delete_code, &com_first, &com_prev, &com_next, &com_last, &com_close, &com_save,
           &com_delete, &com_ext_1_alt, &com_ext_1})
    c->TabIndex = tab++;

  FieldRules key;
  key.control = &bas__module_name;
  key.help_label = "Module Name";
  key.help[0] = "Design Module Name.";
  key.help[1] = "This will be the name used in the generated server source files.";
  key.key_field = true;
  key.check = [this] { return CheckModuleName(); };
  key.valid = {kGeneral, "module_name"};
  key.refocus_on_fail = true;
  AddField(key);

  struct Attr {
    forms::Control* control;
    const char* label;
    std::array<std::string, 7> help;
  };
  const Attr attrs[] = {
      {&bas__description, "Description", {"Brief description of the Design Module."}},
      {&bas__programmer_sign, "Signature", {"Designers signature."}},
      {&bas__programmer_date, "Design Date", {"Date when the Design Module was designed."}},
      {&bas__pc_shortname,
       "Short Name",
       {"Short name for the Design Module.", "Used in the generated client source files.",
        "This name is used in the project VBP file for source file references."}},
      {&bas__table_name,
       "Table Name",
       {"Name of Base Table used in the Design Module.", "Not modifiable.",
        "All columns used in the module must be accessable from the",
        "basetable (directly or indirectly through foreign key connections).", "",
        "Can be a DB table or a single-table DB view."}},
      {&bas__screen_heading, "Window Title", {"Text displayed in the form title bar."}},
      {&bas__program_name,
       "Window Id",
       {"Short name identifying a form.",
        "This name is used as the suffix supplied in the title bar of a called Design Module form."}},
      {&bas__storage_code, "Table Operations, Insert", {"Checked = allow insert of records."}},
      {&bas__modify_code, "Table Operations, Update", {"Checked = allow update of records."}},
      {&bas__delete_code, "Table Operations, Delete", {"Checked = allow delete of records."}}};
  for (const Attr& a : attrs) {
    FieldRules f;
    f.control = a.control;
    f.help_label = a.label;
    f.help = a.help;
    f.func_flags = "YNNNNNNN";
    if (a.control == &bas__table_name) {
      f.lookup_table = kRelations;
      f.check = [this] { return CheckTableName(); };
      f.valid = {kGeneral, "table_name"};
      f.refocus_on_fail = true;
    } else if (a.control == &bas__pc_shortname) {
      f.check = [this] { return CheckShortName(); };
      f.valid = {kGeneral, "pc_shortname"};
      f.refocus_on_fail = true;
    } else if (a.control == &bas__programmer_date) {
      f.check = [this] { return CheckDate(); };
      f.valid = {kGeneral, "programmer_date"};
      f.refocus_on_fail = true;
    }
    AddField(f);
    // Every field but the table name clears the look-up table.
    if (a.control != &bas__table_name) a.control->GotFocus += [this] { State().LookupTable.clear(); };
  }

  // After a new module was saved the key field tells what comes next.
  bas__module_name.GotFocus += [this] {
    if (mVsNewModuleSaved != "Y" || State().FocusArea != "KEY") return;
    mVsNewModuleSaved = "N";
    forms::MsgBox(
        "You have now defined the basic characteristics for a new MTAB Design Module.\r\n"
        "In addition it is necessary to specify the columns to be included in your MTAB form.\r\n"
        "For this purpose, you will now enter the 'Define Form' screen.\r\n"
        "Note that you must finish the 'Define Form' screen with 'Save' and 'Close' before you can reference the "
        "new Design Module in other screens.",
        forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
  };

  bas__module_name.Change += [this] { FoldCase(bas__module_name, true); };
  bas__table_name.Change += [this] { FoldCase(bas__table_name, true); };
  bas__pc_shortname.Change += [this] { FoldCase(bas__pc_shortname, false); };

  LoadEvent += [this] {
    if (Tag.empty()) return;  // a window that opened another instance and goes
    // The row of command buttons or the Documentation button alone.
    const bool buttons = appservices::gVsCommandButtonsMtab == "Y";
    pan_comm.ZOrder(buttons ? forms::vbBringToFront : forms::vbSendToBack);
    pan_comm_1.ZOrder(buttons ? forms::vbSendToBack : forms::vbBringToFront);
    pan_comm_1.SetVisible(!buttons);
    for (forms::CommandButton* b : {&com_close, &com_save, &com_delete, &com_ext_1_alt}) b->TabStop = buttons;
    com_ext_1_alt.SetEnabled(buttons);
    com_ext_1.TabStop = !buttons;
    com_ext_1.SetEnabled(!buttons);
    if (!buttons) SetClientSize(appservices::kClientWidth, appservices::kClientHeight + appservices::kButtonRow);
    if (!appservices::gVsOpenerCaption.empty() && appservices::gVsOpenerCaption != "WOLK_TOP_MENU")
      Caption = appservices::gVsOpenerCaption + ", (Maintain MTAB)";
    State().FuncMode[1] = "INSERT";
    bas__module_name.SetText("");
    if (appservices::gVsOpenerName == "NAVIGATOR")
      Set("DATA", kGeneral, "module_name", appservices::gVsCurrModule);
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
  };
}

void MtabForm::FoldCase(forms::TextBox& box, bool upper) {
  const std::string folded = upper ? platform::ToUpperAscii(box.Text()) : platform::ToLowerAscii(box.Text());
  if (folded == box.Text()) return;
  const int caret = box.SelStart();
  box.SetText(folded);
  box.SetSelStart(caret);
}

std::vector<std::pair<forms::TextBox*, BufferKey>> MtabForm::TextFields() {
  return {{&bas__module_name, {kGeneral, "module_name"}},
          {&bas__description, {kGeneral, "description"}},
          {&bas__programmer_sign, {kGeneral, "programmer_sign"}},
          {&bas__programmer_date, {kGeneral, "programmer_date"}},
          {&bas__pc_shortname, {kGeneral, "pc_shortname"}},
          {&bas__table_name, {kGeneral, "table_name"}},
          {&bas__screen_heading, {kGeneral, "screen_heading"}},
          {&bas__program_name, {kGeneral, "program_name"}},
          {&SR01_comment_text, {kRelations, "comment_text"}},
          {&bas__design_version, {kGeneral, "design_version"}}};
}

std::vector<std::pair<forms::CheckBox*, std::string>> MtabForm::CheckBoxes() {
  return {{&bas__storage_code, "storage_code"}, {&bas__modify_code, "modify_code"}, {&bas__delete_code, "delete_code"}};
}

void MtabForm::ScreenToData() {
  for (const auto& [box, key] : TextFields()) Each([&] { Set("DATA", key.first, key.second, box->Text()); });
  for (const auto& [box, column] : CheckBoxes())
    Each([&] { Set("DATA", kGeneral, column, box->Value() == 1 ? "-1" : "0"); });
}

void MtabForm::DataToScreen() {
  if (hide_read_) {
    // A module of another building block is read but not shown.
    hide_read_ = false;
    return;
  }
  for (const auto& [box, key] : TextFields()) Each([&] { box->SetText(Get("DATA", key.first, key.second)); });
  for (const auto& [box, column] : CheckBoxes())
    Each([&] {
      const std::string v = Get("DATA", kGeneral, column);
      if (v == "-1") box->SetValue(1);
      if (v == "0") box->SetValue(0);
    });
}

void MtabForm::TranslateAfterRead() {
  const std::string buffer = appservices::gVsReadIntoCurr == "Y" ? "CURR" : "DATA";
  for (const char* c : {"storage_code", "modify_code", "delete_code"}) {
    const std::string v = Get(buffer, kGeneral, c);
    if (v == "Y") Set(buffer, kGeneral, c, "-1");
    if (v == "N") Set(buffer, kGeneral, c, "0");
  }
  if (buffer == "DATA") {
    const std::string block = Get("DATA", kGeneral, "build_block");
    hide_read_ = !(block == "M_TAB" || block == "M_CHA" || block == "M_KEY" || State().FormMode == "INSERT");
  }
}

int MtabForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return mtbma_mc_GetRecord(read_mode, N(), related);
}

void MtabForm::OpenFinder(int n) {
  if (n != 1) return;
  // The chosen table's dictionary row is read when the finder has closed.
  State().LookupTable = kRelations;
  find::tabfi_ss_OpenForm("mtbma_mB", N(), Caption, this);
}

void MtabForm::PreWrite() {
  for (const char* c : {"storage_code", "modify_code", "delete_code"})
    Set("DATA", kGeneral, c, Get("DATA", kGeneral, c) == "-1" ? "Y" : "N");
}

void MtabForm::OpenDocumentation(int extension) {
  ScreenToData();
  if (extension == 1) mtbma_ms_OpenFormM1(N(), Caption, this);
}

std::vector<BufferKey> MtabForm::MaintainedColumns() const { return EditedColumns(); }

std::vector<BufferKey> MtabForm::SaveCopyColumns() const {
  std::vector<BufferKey> out;
  for (const std::string& c : ModuleColumns()) out.emplace_back(kGeneral, c);
  out.emplace_back(kRelations, "comment_text");
  out.emplace_back(kRelations, "table_name");
  return out;
}

std::vector<BufferKey> MtabForm::ChangedByOtherColumns() const {
  std::vector<BufferKey> out;
  for (const std::string& c : ModuleColumns()) out.emplace_back(kGeneral, c);
  return out;
}

void MtabForm::ClearData() {
  static const char* const kZero[] = {"storage_code", "modify_code", "delete_code", "window_nr", "start_row",
                                      "start_col", "nr_rows", "nr_cols", "video_type", "gen_version", "page_rows",
                                      "page_cols", "end_row", "end_col", "start_row_page", "start_col_page",
                                      "max_page_sel"};
  for (const std::string& c : ModuleColumns()) {
    std::string v;
    for (const char* z : kZero)
      if (c == z) v = "0";
    if (c == "latest_update") v = "1858-11-17";
    Set("DATA", kGeneral, c, v);
  }
  Set("DATA", kRelations, "comment_text", "");
  DataToScreen();
}

void MtabForm::SetDefaults() {
  const std::string today = appservices::TodayYymmdd();
  const std::pair<const char*, std::string> defaults[] = {
      {"storage_code", "-1"}, {"modify_code", "-1"}, {"delete_code", "-1"}, {"q_cop_def_val", "N"},
      {"q_update_ok", "Y"},   {"q_storing_ok", "Y"}, {"window_nr", "0"},    {"start_row", "1"},
      {"start_col", "1"},     {"nr_rows", "21"},     {"nr_cols", "80"},     {"video_type", "0"},
      {"border", "N"},        {"output_dir", "SRC"}, {"gen_date", today},   {"page_rows", "21"},
      {"page_cols", "80"},    {"row_adr_type", "R"}, {"new_page", "N"},     {"q_extra_page", "Y"}};
  for (const auto& [column, value] : defaults) {
    Set("DATA", kGeneral, column, value);
    Set("VALID", kGeneral, column, "Y");
  }
  std::string date;
  if (appservices::TodayShortDate(date)) Set("DATA", kGeneral, "programmer_date", date);
  Set("VALID", kGeneral, "programmer_date", "Y");
  const std::pair<const char*, std::string> rest[] = {
      {"first_panel", "KK"}, {"max_page_sel", "0"}, {"latest_update", today}, {"design_version", "3.1"}};
  for (const auto& [column, value] : rest) {
    Set("DATA", kGeneral, column, value);
    Set("VALID", kGeneral, column, "Y");
  }
  DataToScreen();
}

void MtabForm::KeepKey() { Set("SAVE", kGeneral, "module_name", bas__module_name.Text()); }

void MtabForm::RestoreKey() { bas__module_name.SetText(Get("SAVE", kGeneral, "module_name")); }

bool MtabForm::AcceptExisting() {
  const std::string block = Get("DATA", kGeneral, "build_block");
  if (block == "M_TAB" || block == "M_CHA" || block == "M_KEY") return true;
  Refuse("Design Module " + bas__module_name.Text() + ".\n\nThis Module already exist as " + block +
         " building block.");
  appservices::gVsSkipFieldCheck = "Y";
  bas__module_name.SetText(Get("SAVE", kGeneral, "module_name"));
  SafeFocus(bas__module_name);
  appservices::gVsEnterFromField = "N";
  return false;
}

void MtabForm::AttributesEntered() {
  const bool insert = State().FormMode == "INSERT";
  if (insert) {
    MakeCurrent("", "");
    Set("VALID", kGeneral, "pc_shortname", "N");
    bas__table_name.SetEnabled(true);
  } else {
    MakeCurrent(Get("DATA", kGeneral, "module_name"), Get("DATA", kGeneral, "build_block"));
    const bool no_short = platform::Trim(Get("DATA", kGeneral, "pc_shortname")).empty();
    bas__pc_shortname.SetEnabled(no_short);
    Set("VALID", kGeneral, "pc_shortname", no_short ? "N" : "Y");
    bas__table_name.SetEnabled(false);
  }
  const bool buttons = appservices::gVsCommandButtonsMtab == "Y";
  com_ext_1_alt.SetEnabled(buttons);
  com_ext_1.SetEnabled(!buttons);
  // Entered from a field: its function buttons follow the new mode.
  EnableFuncButtons();
}

void MtabForm::KeyAreaEntered() {
  com_ext_1.SetEnabled(false);
  com_ext_1_alt.SetEnabled(false);
  bas__pc_shortname.SetEnabled(true);
  bas__table_name.SetEnabled(true);
}

void MtabForm::AfterBrowse() {
  bas__table_name.SetEnabled(false);
  Func(1).SetEnabled(false);
  MakeCurrent(Get("DATA", kGeneral, "module_name"), Get("DATA", kGeneral, "build_block"));
}

void MtabForm::MakeCurrent(const std::string& module, const std::string& block) {
  appservices::gVsCurrModule = module;
  appservices::gVsCurrBuildBlock = block;
  Set("DATA", "tmp", "CurrModule", module);
  Set("DATA", "tmp", "CurrBblock", block);
  appservices::WOLK_SetToolbarImages();
}

void MtabForm::RestoreCurrentObject() {
  appservices::gVsCurrModule = Get("DATA", "tmp", "CurrModule");
  appservices::gVsCurrBuildBlock = Get("DATA", "tmp", "CurrBblock");
}

std::string MtabForm::DeleteQuestion() const {
  return "Important!\nBefore You delete the Design Module You have to remove it from all Projects where it is "
         "used.\nUse 'Remove Design Module from Project...' in the 'Project' Menu.\n\nDelete record?";
}

bool MtabForm::SaveChecks(const std::string& mode) {
  if (mode == "UPDATE") {
    if (Get("VALID", kGeneral, "pc_shortname") != "Y") {
      Refuse("Short Name is Mandatory.");
      SafeFocus(bas__pc_shortname);
      return false;
    }
    return true;
  }
  std::string outcome;
  if (Get("VALID", kGeneral, "module_name") != "Y") outcome = "invalid";
  if (Get("VALID", kGeneral, "pc_shortname") != "Y") outcome = "short";
  if (Get("DATA", kGeneral, "table_name").empty()) outcome = "table";
  if (outcome.empty()) return true;
  if (outcome == "table") {
    Refuse("Table Name is Mandatory.");
    SafeFocus(bas__table_name);
  } else if (outcome == "short") {
    Refuse("Short Name is Mandatory.");
    SafeFocus(bas__pc_shortname);
  } else {
    Refuse("Check all fields for valid input.");
    FocusBack();
  }
  return false;
}

int MtabForm::SaveRecordData(const std::string& mode) {
  deleting_ = false;
  return mtbma_mc_SaveRecord(mode, N());
}

int MtabForm::DeleteRecordData() {
  deleting_ = true;
  return mtbma_mc_DeleteRecord(N());
}

void MtabForm::RefreshManager() {
  if (deleting_) {
    deleting_ = false;
    MakeCurrent("", "");
    return;
  }
  const bool insert = State().FormMode == "INSERT";
  MakeCurrent(Get("DATA", kGeneral, "module_name"), insert ? "M_TAB" : Get("DATA", kGeneral, "build_block"));
  if (insert) mVsNewModuleSaved = "Y";
}

bool MtabForm::DeleteAllowed() {
  std::string referencing, allowed = "Y";
  mtbma_mc_ChkDel(N(), referencing, allowed);
  if (allowed != "N") return true;
  Refuse("Deletion of module " + Get("DATA", kGeneral, "module_name") + " is not allowed.\n\nIs called from module " +
         referencing + ".");
  return false;
}

std::string MtabForm::CheckModuleName() {
  return platform::Trim(bas__module_name.Text()).empty() ? "Module Name is Mandatory." : "";
}

std::string MtabForm::CheckShortName() {
  const std::string text = bas__pc_shortname.Text();
  if (platform::Trim(text).empty()) {
    // Left empty: not valid, but nothing to say until the save.
    Set("VALID", kGeneral, "pc_shortname", "N");
    return "";
  }
  if (text == Get("SAVE", kGeneral, "pc_shortname")) return "";
  std::string owner;
  mtbma_mc_GetModuleByShortName(text, owner);
  if (design::gVsIoStatus != appservices::kIoSuccess) return "";
  return "Short Name must be unique.\nEntered name already exist for module " + owner + ".";
}

std::string MtabForm::CheckDate() {
  return appservices::IsShortDate(bas__programmer_date.Text()) ? "" : "Invalid date.";
}

std::string MtabForm::CheckTableName() {
  if (platform::Trim(bas__table_name.Text()).empty()) {
    SR01_comment_text.SetText("");
    return "";
  }
  CallGetRecord("READ_RELATED", kRelations);
  const std::string table = Get("DATA", kGeneral, "table_name");
  const std::string key = platform::Trim(Get("DATA", "qvd_libdef_fields", "key_part_1"));
  if (design::gVsIoStatus != appservices::kIoSuccess || key.empty() || key == "0")
    return "Table Name " + table +
           " does not exist in the database or is not defined with a primary key.\n\nEntered name must be a database "
           "table or single-table view defined in the Dictionary with a primary key.";
  if (platform::Trim(Get("DATA", kRelations, "table_type")) == "V" &&
      platform::Trim(Get("DATA", "qvd_libdef_views", "single_table")) != "Y")
    return "Table Name " + table + " is a multi-table View.\nOnly single-table Views can be used as base table.";
  return "";
}

}  // namespace mtab
