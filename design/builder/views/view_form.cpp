#include "design/builder/views/view_form.h"

#include <algorithm>


#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/find/finders.h"
#include "design/builder/views/view_columns.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace views {

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::FieldRules;

const std::vector<std::string>& ViewColumns() {
  static const std::vector<std::string> columns = {"view_name", "table_name", "comment_text", "description",
                                                   "cre_date",  "cre_sign",   "mod_date",     "mod_sign",
                                                   "single_table", "latest_update"};
  return columns;
}

std::string ShownStoredValue(const std::string& column, const std::string& stored, const std::string& shown) {
  if (column == "view_name" || column == "table_name") return platform::ToUpperText(stored);
  if (column == "single_table" && stored != "-1" && stored != "0") return shown;
  return stored;
}

namespace {

std::vector<appservices::BufferKeySpec> Keys() {
  std::vector<appservices::BufferKeySpec> keys = {{"tmp", "CurrView", "D"}};
  for (const std::string& c : ViewColumns()) keys.push_back({kViews, c, "DSCV"});
  keys.push_back({kRelations, "comment_text", "DSV"});
  keys.push_back({kRelations, "table_name", "DSV"});
  return keys;
}

template <typename T>
void SafeFocus(T& c) {
  try {
    c.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

// Keeps the text of a box in capitals, the caret where it was.
void KeepUpper(forms::TextBox& box) {
  box.Change += [&box] {
    const int caret = box.SelStart();
    const std::string u = platform::ToUpperText(box.Text());
    if (u != box.Text()) {
      box.SetText(u);
      box.SetSelStart(caret);
    }
  };
}

}  // namespace

// The text that names the design database and says that it keeps no views.
std::string NoViewsMessage() {
  const std::string database = platform::Trim(design::ODBC_getInfo("SQL_DATABASE_NAME"));
  return "The Design Database currently in use is:\r\n\r\n" + design::ODBC_getInfo("SQL_DATA_SOURCE_NAME") + ", " +
         design::ODBC_getInfo("SQL_DBMS_NAME") + (database.empty() ? "" : ", " + database) +
         "\r\n\r\nNote that this database does not support the View concept.\r\nIf you define a View anyway, your "
         "design will hold the View information, but no metadata will be created for prototyping purposes.";
}

// ---- the support module ------------------------------------------------------

appservices::MaintenanceSupport& vwtma_ms() {
  static appservices::MaintenanceSupport* support = [] {
    auto* s = new appservices::MaintenanceSupport("vwtma_mB", Keys(), [] { return std::make_unique<ViewForm>(); });
    appservices::RegisterFindCaller("vwtma_mB", {vwtma_ms_DisableForm, vwtma_ms_ReturnFromFind});
    return s;
  }();
  return *support;
}

ViewForm& vwtma_mB(int n) { return static_cast<ViewForm&>(*vwtma_ms().mVoForms.at(static_cast<std::size_t>(n))); }

void vwtma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  appservices::gVsSkipFieldCheck = "Y";
  vwtma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

void vwtma_ms_OpenForm(const appservices::CallingContext& context) {
  vwtma_ms_OpenForm(context.caller_name, context.caller_instance, context.context_word, context.caller_form);
}

std::string vwtma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return vwtma_ms().GetBufferValue(buffer, table, column, n);
}

std::string vwtma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return vwtma_ms().SetBufferValue(buffer, table, column, n, value);
}

int vwtma_ms_AddBufferSlot() { return vwtma_ms().AddDataSlot({{kViews, "view_name"}}); }

void vwtma_ms_RefreshData(int n) {
  try {
    vwtma_mB(n).ScreenToData();
  } catch (...) {
  }
}

void vwtma_ms_DisableForm(const std::string& /*child*/, int /*child_n*/, const std::string& caller, int caller_n) {
  if (caller != "vwtma_mB") return;
  try {
    vwtma_mB(caller_n).SetEnabled(false);
  } catch (...) {
  }
}

void vwtma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  try {
    if (appservices::gVsFindOk != "N" && child == "tabfi_sB") {
      appservices::gVsFindReturned = "Y";
      const std::string chosen = find::tabfi_ss_GetBufferValue("CURR", kRelations, "table_name", child_n);
      if (chosen != appservices::kBufferAbsent) vwtma_ms_SetBufferValue("DATA", kViews, "table_name", caller_n, chosen);
    }
    if (caller == "vwtma_mB") vwtma_mB(caller_n).BackFromFinder();
  } catch (...) {
  }
}

// ---- the window -------------------------------------------------------------

void ViewForm::InPanel(forms::TextBox& box, forms::Control& area, int left, int top, int width) {
  field_panels_.push_back(std::make_unique<forms::Panel3D>(this, "Pan_" + box.name()));
  forms::Panel3D& panel = *field_panels_.back();
  panel.SetContainer(&area);
  panel.Move(left, top, width, 300);
  panel.BevelOuter = 1;
  box.SetContainer(&panel);
  box.Move(45, 45, width - 90, 210);
  // The panel's inset edge frames the field.
  box.BorderStyle = 0;
}

ViewForm::ViewForm() : TemplateForm("vwtma_mB", "Maintain View", vwtma_ms()) {
  t_view_name.SetContainer(&key_frame);
  t_view_name.Caption = "View Name:";
  t_view_name.Move(150, 300, 1050, 240);
  InPanel(bas__view_name, key_frame, 1470, 240, 2340);
  bas__view_name.MaxLength = 20;
  struct Placed {
    forms::Label* label;
    forms::TextBox* box;
    const char* caption;
    int left, top, width, label_left, label_top, max_length;
  };
  // The labels of a row stand level with each other, whatever the tops of
  // their fields.
  const Placed placed[] = {{&t_comment_text, &bas__comment_text, "Description:", 1470, 285, 4095, 150, 345, 25},
                           {&t_table_name, &bas__table_name, "Base Table:", 1470, 660, 3195, 150, 720, 20},
                           {&t_cre_date, &bas__cre_date, "Creation Date:", 1470, 1350, 885, 150, 1410, 6},
                           {&t_cre_sign, &bas__cre_sign, "Signature:", 3570, 1350, 570, 2640, 1410, 3},
                           {&t_mod_date, &bas__mod_date, "Modify Date:", 1470, 1710, 885, 150, 1770, 6},
                           {&t_mod_sign, &bas__mod_sign, "Signature:", 3570, 1725, 570, 2640, 1770, 3}};
  for (const Placed& p : placed) {
    p.label->SetContainer(&attr_frame);
    p.label->Caption = p.caption;
    // A label ends before its field begins.
    p.label->Move(p.label_left, p.label_top, std::min(1200, p.left - p.label_left - 60), 240);
    InPanel(*p.box, attr_frame, p.left, p.top, p.width);
    p.box->MaxLength = p.max_length;
  }
  InPanel(SR01_comment_text, attr_frame, 1470, 990, 4095);
  SR01_comment_text.Locked = true;
  SR01_comment_text.TabStop = false;
  SR01_comment_text.SetEnabled(false);
  bas__single_table.SetContainer(&attr_frame);
  bas__single_table.Caption = "Single Table View";
  bas__single_table.Move(1470, 2100, 1845, 270);
  Func(1).Caption = "...";
  Func(1).SetContainer(&attr_frame);
  Func(1).Move(4770, 655, 315, 315);
  // The key frame with the guide and, in front of it, the browse buttons;
  // the attributes; the row of command buttons below them.
  key_frame.Move(30, 0, 6645, 690);
  com_guide.Move(5715, 180, 825, 375);
  pan_browse.Move(4050, 150, 1545, 465);
  int left = 45;
  for (forms::CommandButton* b : {&com_first, &com_prev, &com_next, &com_last}) {
    b->Move(left, 45, 375, 375);
    left += 360;
  }
  attr_frame.Move(30, 690, 6645, 2565);
  pan_comm.SetVisible(false);
  pan_comm_2.Move(0, 3330, 6705, 465);
  left = 90;
  for (forms::CommandButton* b : {&com_close, &com_save, &com_delete, &com_helpF1}) {
    b->SetContainer(&pan_comm_2);
    b->Move(left, 45, 1140, 375);
    left += 1215;
  }
  picture_hide_buttons.Move(6900, 45, 960, 3240);
  pan_comm_1.Move(0, 4170, 6705, 465);
  for (int i = 1; i <= 8; ++i) {
    forms::Control& ext = Numbered("com_ext_", i);
    ext.SetContainer(&pan_comm_1);
    ext.Move(90 + 480 * (i - 1), 45, 450, 375);
    ext.SetVisible(false);
    if (i >= 2) {
      Func(i).SetContainer(&pan_comm_1);
      Func(i).Move(90 + 480 * (i - 1), 45, 450, 375);
    }
  }
  shape_size_wh.Move(0, 3330, 6765, 240);
  shape_size_wh_alt.Move(0, 3870, 6765, 240);
  shape_size_tl.Move(30, 3930, 1455, 240);
  shape_size_tl_called.Move(30, 3930, 1005, 240);
  for (forms::Shape* s : {&shape_size_wh, &shape_size_wh_alt, &shape_size_tl, &shape_size_tl_called})
    s->SetVisible(false);
  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__view_name, &bas__comment_text, &bas__table_name, &Func(1), &bas__cre_date, &bas__cre_sign,
           &bas__mod_date, &bas__mod_sign, &bas__single_table, &com_close, &com_save, &com_delete, &com_helpF1,
           &com_first, &com_prev, &com_next, &com_last})
    c->TabIndex = tab++;

  FieldRules key;
  key.control = &bas__view_name;
  key.help_label = "View Name";
  key.help[0] = "Name of the DB view.";
  key.key_field = true;
  key.lookup_table = "qvd_libdef_relations_view";
  key.check = [this] { return CheckViewName(); };
  key.valid = {kViews, "view_name"};
  key.refocus_on_fail = true;
  AddField(key);

  // The attribute fields offer "..." (in INSERT); the look-up table is the
  // base table's only while that field has the focus.
  auto attribute = [this](forms::Control& c, const char* label, std::array<std::string, 7> help) {
    FieldRules f;
    f.control = &c;
    f.help_label = label;
    f.help = std::move(help);
    f.func_flags_now = [this] {
      State().LookupTable.clear();
      return std::string("YNNNNNNN");
    };
    return f;
  };
  AddField(attribute(bas__comment_text, "Description", {"Brief description of the view."}));
  FieldRules base = attribute(bas__table_name, "Base Table",
                              {"Name of the view basetable.", "The basetable is used to determine what related tables can",
                               "be included in the view.",
                               "All tables (and views) connected to the basetable by foreign",
                               "key definitions (single column or composed), can be used in", "the view.",
                               "The basetable primarykey columns are automatically included."});
  base.func_flags_now = nullptr;
  base.func_flags = "YNNNNNNN";
  base.lookup_table = "qvd_libdef_relations";
  base.check = [this] { return CheckBaseTable(); };
  base.valid = {kViews, "table_name"};
  base.refocus_on_fail = true;
  AddField(base);
  for (auto [box, label, line, column] :
       {std::tuple{&bas__cre_date, "Creation Date", "Creation date for the view definition.", "cre_date"},
        std::tuple{&bas__mod_date, "Modify Date", "Date when the view definition was last modified.", "mod_date"}}) {
    FieldRules date = attribute(*box, label, {line});
    forms::TextBox* b = box;
    date.check = [this, b] { return CheckDate(*b); };
    date.valid = {kViews, column};
    date.refocus_on_fail = true;
    AddField(date);
    box->KeyPress += [](int& key) { design::dict_keyDigitsOnly(key); };
  }
  AddField(attribute(bas__cre_sign, "Signature", {"Signature of the person who created the view."}));
  AddField(attribute(bas__mod_sign, "Signature", {"Signature of the person who modified the view definition."}));
  AddField(attribute(bas__single_table, "Single Table View",
                     {"Single table view (checked) or multi table view (unchecked).",
                      "If a view consists of columns from only one table,", "update operations are allowed on the view.",
                      "In this case the view is considered to be a single table view.", "",
                      "In order to alter a view from a single to multi table view",
                      "(or vice versa), the view must be deleted and redefined."}));
  KeepUpper(bas__view_name);
  KeepUpper(bas__table_name);
  // "...": the press empties the base table and skips the check of the
  // field it takes the focus from; the look-up re-reads the base table.
  Func(1).MouseDown += [this](int, int, forms::Twips, forms::Twips) { bas__table_name.SetText(""); };
  LoadEvent += [this] {
    if (Tag.empty()) return;  // a window that opened another instance and goes
    Icon = forms::LoadPicture("img_min_dict");
    State().FuncMode1 = "INSERT";
    if (appservices::gVsOpenerName == "NAVIGATOR") Set("DATA", kViews, "view_name", appservices::gVsCurrView);
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
  };
}

void ViewForm::ScreenToData() {
  Set("DATA", kViews, "view_name", bas__view_name.Text());
  Set("DATA", kViews, "comment_text", bas__comment_text.Text());
  Set("DATA", kViews, "table_name", bas__table_name.Text());
  Set("DATA", kViews, "cre_date", bas__cre_date.Text());
  Set("DATA", kViews, "cre_sign", bas__cre_sign.Text());
  Set("DATA", kViews, "mod_date", bas__mod_date.Text());
  Set("DATA", kViews, "mod_sign", bas__mod_sign.Text());
  Set("DATA", kViews, "single_table", bas__single_table.Value() == forms::vbChecked ? "-1" : "0");
  Set("DATA", kRelations, "comment_text", SR01_comment_text.Text());
}

void ViewForm::DataToScreen() {
  bas__view_name.SetText(Get("DATA", kViews, "view_name"));
  bas__comment_text.SetText(Get("DATA", kViews, "comment_text"));
  bas__table_name.SetText(Get("DATA", kViews, "table_name"));
  bas__cre_date.SetText(Get("DATA", kViews, "cre_date"));
  bas__cre_sign.SetText(Get("DATA", kViews, "cre_sign"));
  bas__mod_date.SetText(Get("DATA", kViews, "mod_date"));
  bas__mod_sign.SetText(Get("DATA", kViews, "mod_sign"));
  const std::string single = Get("DATA", kViews, "single_table");
  if (single == "-1") bas__single_table.SetValue(forms::vbChecked);
  if (single == "0") bas__single_table.SetValue(forms::vbUnchecked);
  SR01_comment_text.SetText(Get("DATA", kRelations, "comment_text"));
}

void ViewForm::ReadShown() { vwtma_ms_RefreshData(N()); }

void ViewForm::TranslateAfterRead() {
  const std::string buffer = appservices::gVsReadIntoCurr == "Y" ? "CURR" : "DATA";
  const std::string single = Get(buffer, kViews, "single_table");
  if (single == "Y") Set(buffer, kViews, "single_table", "-1");
  if (single == "N") Set(buffer, kViews, "single_table", "0");
  // The re-read before an update is compared with the read as the fields
  // showed it; a stored row the program did not write itself would
  // otherwise always look changed by another user.
  if (buffer == "CURR")
    for (const char* c : {"view_name", "table_name", "single_table"})
      Set("CURR", kViews, c, ShownStoredValue(c, Get("CURR", kViews, c), Get("SAVE", kViews, c)));
}

void ViewForm::CheckBoxToYN() {
  const std::string single = Get("DATA", kViews, "single_table");
  if (single == "-1") Set("DATA", kViews, "single_table", "Y");
  if (single == "0") Set("DATA", kViews, "single_table", "N");
}

int ViewForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return vwtma_mc_GetRecord(read_mode, N(), related);
}

std::vector<BufferKey> ViewForm::MaintainedColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : {"comment_text", "table_name", "cre_date", "cre_sign", "mod_date", "mod_sign", "single_table"})
    out.emplace_back(kViews, c);
  out.emplace_back(kRelations, "comment_text");
  return out;
}

std::vector<BufferKey> ViewForm::SaveCopyColumns() const {
  std::vector<BufferKey> out = ChangedByOtherColumns();
  out.emplace_back(kRelations, "comment_text");
  out.emplace_back(kRelations, "table_name");
  return out;
}

std::vector<BufferKey> ViewForm::ChangedByOtherColumns() const {
  std::vector<BufferKey> out;
  for (const std::string& c : ViewColumns()) out.emplace_back(kViews, c);
  return out;
}

void ViewForm::ClearData() {
  for (const std::string& c : ViewColumns())
    Set("DATA", kViews, c, c == "single_table" ? "0" : c == "latest_update" ? "1858-11-17" : "");
  Set("DATA", kRelations, "comment_text", "");
  DataToScreen();
}

void ViewForm::SetDefaults() {
  Set("VALID", kViews, "mod_date", "Y");
  std::string today;
  if (appservices::TodayShortDate(today)) {
    Set("DATA", kViews, "cre_date", today);
    Set("DATA", kViews, "mod_date", today);
  }
  Set("VALID", kViews, "cre_date", "Y");
  Set("DATA", kViews, "single_table", "0");
  Set("VALID", kViews, "single_table", "Y");
  Set("DATA", kViews, "latest_update", appservices::TodayYymmdd());
  Set("VALID", kViews, "latest_update", "Y");
  DataToScreen();
}

void ViewForm::KeepKey() { Set("SAVE", kViews, "view_name", bas__view_name.Text()); }

void ViewForm::RestoreKey() {
  bas__view_name.SetText(Get("SAVE", kViews, "view_name"));
  Set("DATA", kViews, "view_name", bas__view_name.Text());
}

void ViewForm::SetCurrView(const std::string& name) {
  appservices::gVsCurrView = name;
  Set("DATA", "tmp", "CurrView", name);
  appservices::WOLK_ShowCurrTable();
}

bool ViewForm::AcceptExisting() {
  SetCurrView(Get("DATA", kViews, "view_name"));
  return true;
}

void ViewForm::MarkNewRecord() { SetCurrView(""); }

void ViewForm::KeyAreaEntered() {
  bas__table_name.SetEnabled(true);
  bas__single_table.SetEnabled(true);
}

void ViewForm::AttributesEntered() {
  // An existing view keeps its base table and its single-table flag.
  const bool update = State().Mode == "UPDATE";
  bas__table_name.SetEnabled(!update);
  bas__single_table.SetEnabled(!update);
  // The look-up follows the mode the field that has the focus now finds.
  EnableFuncButtons();
}

void ViewForm::RestoreCurrentObject() {
  if (appservices::gVsFirstActivate == "Y") {
    if (design::gVsDdlViews == "N") forms::MsgBox(NoViewsMessage(), forms::vbExclamation, design::gVsAppTitle);
    appservices::gVoFocusField = &bas__view_name;
    return;
  }
  appservices::gVsCurrView = Get("DATA", "tmp", "CurrView");
  appservices::WOLK_ShowCurrTable();
}

bool ViewForm::SaveChecks(const std::string& mode) {
  if (mode != "INSERT") return true;
  std::string ok = "Y";
  if (Get("VALID", kViews, "view_name") != "Y") ok = "N";
  if (Get("DATA", kViews, "table_name").empty()) ok = "C";
  if (ok == "N") {
    Refuse("Check all fields for valid input");
    FocusBack();
  } else if (ok == "C") {
    Refuse("Base Table is Mandatory.");
    SafeFocus(bas__table_name);
  }
  return ok == "Y";
}

int ViewForm::SaveRecordData(const std::string& mode) {
  deleting_ = false;
  const int rc = vwtma_mc_SaveRecord(mode, N());
  if (rc == 0 && design::gVsIoStatus == appservices::kIoSuccess) SetCurrView(Get("DATA", kViews, "view_name"));
  return rc;
}

int ViewForm::DeleteRecordData() {
  CheckBoxToYN();
  return vwtma_mc_DeleteRecord(N());
}

void ViewForm::RefreshManager() {
  // After a delete and after a new view; a changed view leaves the
  // manager's trees as they are.
  if (deleting_) {
    deleting_ = false;
    dictionary_manager::dict_tviews().DictRefreshNavigator();
    SetCurrView("");
  } else if (State().Mode == "INSERT") {
    dictionary_manager::dict_tviews().DictRefreshNavigator();
  }
}

bool ViewForm::DeleteAllowed() {
  deleting_ = false;
  tables::TableUse use;
  use.allowed = "Y";
  const int rc = appservices::CallDataProcedure("ChkDel", [&] { return vwtma_mc_ChkDel(N(), use); });
  if (rc == 0 && design::gVsIoStatus == "UNEXP_ERROR") Refuse("Unexpected error: " + design::gVsIoStatus);
  if (rc != 0 || design::gVsIoStatus == appservices::kIoSuccess) use.allowed = "N";
  if (use.allowed == "N") {
    Refuse("Deletion of view " + Get("DATA", kViews, "view_name") + " is not allowed.\n\n" +
           tables::TableUseReason(use));
    return false;
  }
  deleting_ = true;
  return true;
}

std::string ViewForm::CheckViewName() {
  const std::string name = platform::Trim(bas__view_name.Text());
  if (name.empty()) return "View Name is Mandatory.";
  if (name == platform::Trim(appservices::gVsFieldValueAtFocus)) return "";
  CallGetRecord("READ_RELATED", "qvd_libdef_relations_view");
  if (design::gVsIoStatus == appservices::kIoSuccess)
    return "View Name " + name + ".\n\nThe name is already used as a Table Name.\nUse another Name.";
  const char c = name[0];
  if (c != '_' && !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
    return "The first character in View Name must be a letter.";
  return "";
}

std::string ViewForm::CheckBaseTable() {
  const std::string name = platform::Trim(bas__table_name.Text());
  if (name.empty()) return "";
  CallGetRecord("READ_RELATED", "qvd_libdef_relations");
  if (design::gVsIoStatus == appservices::kIoSuccess) return "";
  return "Table Name " + name + ".\n\nThe Table does not exist in the database.\n";
}

std::string ViewForm::CheckDate(forms::TextBox& box) {
  return appservices::IsShortDate(box.Text()) ? "" : "Invalid date";
}

void ViewForm::FunctionClicked(int n) {
  // However the button was pressed, the look-up re-reads the base table.
  if (n == 1) State().LookupTable = "qvd_libdef_relations";
}

void ViewForm::OpenFinder(int n) {
  if (n == 1) find::tabfi_ss_OpenForm("vwtma_mB", N(), Caption, this);
}

void InstallViewProcedures() {
  dictionary_manager::gOpenViewColumnsForm = [](const std::string& caller, int index, const std::string& caption,
                                                forms::Form* form) { vwcma_bs_OpenForm(caller, index, caption, form); };
}

}  // namespace views
