#include "design/builder/module_parts/selection_criteria.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/find/finders.h"
#include "design/builder/project_manager/design_tviews.h"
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

constexpr const char* kSelect = "qvd_common_select";
constexpr const char* kFields = "qvd_libdef_fields";

// The SelectionType codes of the options rb_sel(0) .. rb_sel(6).
const char* const kCodes[] = {"==", "=", "!<", "!>", "<", ">", "!="};
const char* const kCaptions[] = {"Equal (only for alpha columns)",
                                 "Equal (date and numeric), starting with (alpha)",
                                 "Not less than (greater than or equal)",
                                 "Not greater than (less than or equal)",
                                 "Less than",
                                 "Greater than",
                                 "Not equal"};
const char* const kSelectColumns[] = {"module_name",  "select_nr",   "table_name",      "column_name",  "heading_text",
                                      "select_value", "select_type", "range_selection", "latest_update"};
const char* const kFieldColumns[] = {"char_input", "comment_text", "data_type", "table_name", "column_name"};

std::vector<BufferKey> DataKeys() {
  std::vector<BufferKey> keys = {{"tmp", "module_name"},
                                 {"tmp", "build_block"},
                                 {"tmp", "table_name"},
                                 {"tmp", "char_stored"},
                                 {"tmp", "last_rb"}};
  for (const char* c : kSelectColumns) keys.emplace_back(kSelect, c);
  for (const char* c : kFieldColumns) keys.emplace_back(kFields, c);
  return keys;
}

std::vector<appservices::BufferKeySpec> Keys() {
  std::vector<appservices::BufferKeySpec> keys;
  for (const char* c : {"module_name", "build_block", "table_name", "char_stored", "last_rb"})
    keys.push_back({"tmp", c, "D"});
  for (const char* c : kSelectColumns) keys.push_back({kSelect, c, "DSCV"});
  for (const char* c : kFieldColumns) keys.push_back({kFields, c, "DSV"});
  return keys;
}

SelectionCriteriaForm& FormOf(int n) {
  return static_cast<SelectionCriteriaForm&>(*selma_ms().mVoForms.at(static_cast<std::size_t>(n)));
}

// The base table read before the window opens, for its Load.
std::string g_base_table;

}  // namespace

appservices::MaintenanceSupport& selma_ms() {
  static appservices::MaintenanceSupport* support = [] {
    auto* s = new appservices::MaintenanceSupport("selma_mB", Keys(),
                                                  [] { return std::make_unique<SelectionCriteriaForm>(); });
    appservices::RegisterFindCaller("selma_mB", {selma_ms_DisableForm, selma_ms_ReturnFromFind});
    // The base table is read before a slot is taken, so that a failed read
    // leaves no slot in use without a window; a window loaded on its own
    // reads it too.
    s->SetBeforeOpen([] { return selma_mc_ReadBaseTable(g_base_table) == 0; });
    return s;
  }();
  return *support;
}

void selma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  selma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

std::string selma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return selma_ms().GetBufferValue(buffer, table, column, n);
}

std::string selma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return selma_ms().SetBufferValue(buffer, table, column, n, value);
}

int selma_ms_AddBufferSlot() { return selma_ms().AddDataSlot(DataKeys()); }

void selma_ms_DisableForm(const std::string& /*child*/, int /*child_n*/, const std::string& caller, int caller_n) {
  if (caller != "selma_mB") return;
  try {
    FormOf(caller_n).SetEnabled(false);
  } catch (...) {
  }
}

void selma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (caller != "selma_mB") return;
  try {
    if (appservices::gVsFindOk != "N" && child == "colfi_sB") {
      appservices::gVsFindReturned = "Y";
      selma_ms_SetBufferValue("DATA", kSelect, "column_name", caller_n,
                              find::colfi_ss_GetBufferValue("CURR", kFields, "column_name", child_n));
    }
    FormOf(caller_n).BackFromFinder();
  } catch (...) {
  }
}

// ---- the window -------------------------------------------------------------

forms::OptionButton& SelectionCriteriaForm::rb_sel(int i) {
  forms::OptionButton* all[] = {&rb_sel0, &rb_sel1, &rb_sel2, &rb_sel3, &rb_sel4, &rb_sel5, &rb_sel6};
  return *all[i];
}

std::string SelectionCriteriaForm::GuideId() const {
  return design::gVsProjectType == "ServerOnly" ? "SEL_CRITERIA_SERVERONLY" : "SEL_CRITERIA";
}

SelectionCriteriaForm::SelectionCriteriaForm()
    : TemplateForm("selma_mB", "Maintain Selection Criteria", selma_ms()) {
  bas__select_nr.SetContainer(&key_frame);
  t_select_nr.SetContainer(&key_frame);
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__column_name, &bas__heading_text, &bas__table_name, &SR01_data_type, &SR01_char_input,
           &SR01_comment_text, &bas__range_selection, &Frame3D1, &t_column_name, &t_heading_text, &t_data_type,
           &t_char_input})
    c->SetContainer(&attr_frame);
  Func(1).SetContainer(&attr_frame);
  Func(1).Caption = "...";
  attr_frame.Caption = "Attributes";
  Frame3D1.Caption = "Selection Type";
  // The right button on the frame of the selection types opens the record
  // popup menu, as on the two areas.
  PopupOnRightPress(Frame3D1);
  t_select_nr.Caption = "Select Parameter:";
  t_column_name.Caption = "Select Column:";
  t_heading_text.Caption = "Field Label:";
  t_data_type.Caption = "Datatype:";
  t_char_input.Caption = "Char:";
  bas__range_selection.Caption = "Range";
  t_select_nr.Move(120, 300, 1600, 240);
  bas__select_nr.Move(1800, 240, 600, 315);
  t_column_name.Move(120, 300, 1600, 240);
  bas__column_name.Move(1800, 240, 1900, 300);
  Func(1).Move(3740, 240, 330, 300);
  bas__table_name.Move(4200, 240, 2400, 300);
  t_heading_text.Move(120, 660, 1600, 240);
  bas__heading_text.Move(1800, 600, 3600, 300);
  t_data_type.Move(120, 1020, 900, 240);
  SR01_data_type.Move(1050, 960, 300, 300);
  t_char_input.Move(1500, 1020, 500, 240);
  SR01_char_input.Move(2050, 960, 500, 300);
  SR01_comment_text.Move(2700, 960, 3600, 300);
  // The seven selection types in two columns, the long captions on the
  // left: in one column they would reach below the attributes' frame.
  bas__range_selection.Move(120, 1400, 1000, 255);
  Frame3D1.Move(1200, 1320, 5760, 1020);
  for (int i = 0; i < 7; ++i) {
    rb_sel(i).SetContainer(&Frame3D1);
    rb_sel(i).Caption = kCaptions[i];
    const bool left = i < 4;
    rb_sel(i).Move(left ? 120 : 4080, 180 + 195 * (left ? i : i - 4), left ? 3900 : 1560, 190);
  }
  bas__column_name.MaxLength = 15;
  bas__heading_text.MaxLength = 30;
  bas__table_name.MaxLength = 20;
  SR01_data_type.MaxLength = 1;
  SR01_char_input.MaxLength = 3;
  SR01_comment_text.MaxLength = 25;
  for (forms::TextBox* t : {&bas__table_name, &SR01_data_type, &SR01_char_input, &SR01_comment_text}) {
    t->Locked = true;
    t->TabStop = false;
  }
  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__select_nr, &bas__column_name, &Func(1), &bas__heading_text, &bas__range_selection, &rb_sel0,
           &rb_sel1, &rb_sel2, &rb_sel3, &rb_sel4, &rb_sel5, &rb_sel6, &com_first, &com_prev, &com_next, &com_last,
           &com_save, &com_delete, &com_close, &com_helpF1})
    c->TabIndex = tab++;

  FieldRules key;
  key.control = &bas__select_nr;
  key.help_label = "Select Parameter";
  key.help[0] = "Selection number, 1-9.";
  key.help[1] = "You can define up to 9 different selection columns.";
  key.key_field = true;
  key.check = [this] { return CheckKey(); };
  key.valid = {kSelect, "select_nr"};
  key.refocus_on_fail = true;
  AddField(key);

  FieldRules column;
  column.control = &bas__column_name;
  column.help_label = "Select Column";
  column.help[0] = "Column for which selection is wanted.";
  column.help[1] = "Only BaseTable columns can be used.";
  column.func_flags = "YNNNNNNN";
  column.lookup_table = kFields;
  column.check = [this] { return CheckColumn(); };
  column.valid = {kSelect, "column_name"};
  column.refocus_on_fail = true;
  AddField(column);

  FieldRules heading;
  heading.control = &bas__heading_text;
  heading.help_label = "Field Label";
  heading.help[0] = "Label used in the selection part of the form.";
  heading.func_flags = "YNNNNNNN";
  AddField(heading);

  FieldRules range;
  range.control = &bas__range_selection;
  range.help_label = "Range";
  range.help[0] = "Range Selection.";
  range.help[1] = "Can only be checked if Selection Type is 'Greater than' or 'Not less than'.";
  range.func_flags = "YNNNNNNN";
  range.check = [this] { return CheckRange(); };
  range.valid = {kSelect, "range_selection"};
  range.refocus_on_fail = true;
  // Left without its check, the box gets back its state at the focus: a
  // tick that was never checked is not kept.
  range.after_check = [this](bool skipped) {
    if (skipped) bas__range_selection.SetValue(appservices::gVsFieldValueAtFocus == "True" ? 1 : 0);
  };
  AddField(range);

  for (int i = 0; i < 7; ++i) {
    forms::OptionButton& o = rb_sel(i);
    o.GotFocus += [] {
      appservices::gVsHelpText1 = "Selection type, one of the following can be used:";
      appservices::gVsHelpText2 = "";
      appservices::gVsHelpText3 = "'Equal (only for alpha columns)'";
      appservices::gVsHelpText4 = "'Equal (date and numeric), starting with (alpha)'";
      appservices::gVsHelpText5 = "'Not less than (greater than or equal)'";
      appservices::gVsHelpText6 = "'Not greater than (less than or equal)'";
      appservices::gVsHelpText7 = "'Less than', 'Greater than', 'Not equal'";
      appservices::gVsHelpLabel = "Selection Type";
    };
    o.LostFocus += [this] {
      Set("DATA", "tmp", "last_rb", rb_sel2.Value() ? "2" : rb_sel5.Value() ? "5" : "0");
    };
    o.Click += [this] { SelectionTypeClicked(); };
  }

  bas__select_nr.KeyPress += [this](int& k) { appservices::bldrCodeComboKeyPress(k, "123456789", 1, bas__select_nr); };
  bas__column_name.Change += [this] {
    const int caret = bas__column_name.SelStart();
    const std::string upper = platform::ToUpperText(bas__column_name.Text());
    if (upper != bas__column_name.Text()) {
      bas__column_name.SetText(upper);
      bas__column_name.SetSelStart(caret);
    }
  };
  LoadEvent += [this] {
    if (Tag.empty()) return;
    bas__select_nr.Clear();
    for (int i = 1; i <= 9; ++i) bas__select_nr.AddItem(std::to_string(i));
    bas__select_nr.SetText("");
    Set("DATA", "tmp", "module_name", appservices::gVsCurrModule);
    Set("DATA", "tmp", "build_block", appservices::gVsCurrBuildBlock);
    Set("DATA", "tmp", "table_name", g_base_table);
    const std::string& opener = appservices::gVsOpenerName;
    if (opener == "NEW_STAB_MODULE") {
      Set("DATA", kSelect, "select_nr", "1");
      Set("VALID", kSelect, "select_nr", "Y");
      com_close.SetEnabled(false);
    }
    if (opener.rfind("DM_DETAILS", 0) == 0) {
      Set("DATA", kSelect, "module_name", appservices::gVsCurrModule);
      const std::string part = appservices::OpenerKey(opener);
      if (!platform::Trim(part).empty()) Set("DATA", kSelect, "select_nr", "0" + platform::Trim(part));
    }
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
  };
}

void SelectionCriteriaForm::ScreenToData() {
  auto each = [](const std::function<void()>& step) {
    try {
      step();
    } catch (...) {
    }
  };
  each([&] { Set("DATA", kSelect, "select_nr", "0" + bas__select_nr.Text()); });
  each([&] { Set("DATA", kSelect, "column_name", bas__column_name.Text()); });
  each([&] { Set("DATA", kSelect, "heading_text", bas__heading_text.Text()); });
  each([&] { Set("DATA", kSelect, "range_selection", bas__range_selection.Value() == 1 ? "-1" : "0"); });
  each([&] {
    for (int i = 0; i < 7; ++i)
      if (rb_sel(i).Value()) {
        Set("DATA", kSelect, "select_type", kCodes[i]);
        break;
      }
  });
  each([&] { Set("DATA", kSelect, "table_name", bas__table_name.Text()); });
  each([&] { Set("DATA", kFields, "char_input", SR01_char_input.Text()); });
  each([&] { Set("DATA", kFields, "comment_text", SR01_comment_text.Text()); });
  each([&] { Set("DATA", kFields, "data_type", SR01_data_type.Text()); });
}

void SelectionCriteriaForm::DataToScreen() {
  auto each = [](const std::function<void()>& step) {
    try {
      step();
    } catch (...) {
    }
  };
  each([&] {
    // Shown with the format "##": without the leading zero.
    std::string nr = Get("DATA", kSelect, "select_nr");
    while (nr.size() > 1 && nr[0] == '0') nr.erase(0, 1);
    if (nr == "0") nr.clear();
    bas__select_nr.SetText(nr);
  });
  each([&] { bas__column_name.SetText(Get("DATA", kSelect, "column_name")); });
  each([&] { bas__heading_text.SetText(Get("DATA", kSelect, "heading_text")); });
  each([&] {
    const std::string v = Get("DATA", kSelect, "range_selection");
    if (v == "-1") bas__range_selection.SetValue(1);
    if (v == "0") bas__range_selection.SetValue(0);
  });
  each([&] {
    const std::string code = Get("DATA", kSelect, "select_type");
    for (int i = 0; i < 7; ++i)
      if (code == kCodes[i]) rb_sel(i).SetValue(true);
  });
  each([&] { bas__table_name.SetText(Get("DATA", kSelect, "table_name")); });
  each([&] { SR01_char_input.SetText(Get("DATA", kFields, "char_input")); });
  each([&] { SR01_comment_text.SetText(Get("DATA", kFields, "comment_text")); });
  each([&] { SR01_data_type.SetText(Get("DATA", kFields, "data_type")); });
}

void SelectionCriteriaForm::TranslateAfterRead() {
  const std::string buffer = appservices::gVsReadIntoCurr == "Y" ? "CURR" : "DATA";
  Set(buffer, kSelect, "range_selection", Get(buffer, kSelect, "range_selection") == "Y" ? "-1" : "0");
}

int SelectionCriteriaForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return selma_mc_GetRecord(read_mode, N(), related);
}

void SelectionCriteriaForm::OpenFinder(int n) {
  if (n == 1) find::colfi_ss_OpenForm("selma_mB", Get("DATA", "tmp", "table_name"), N(), Caption, this);
}

std::vector<BufferKey> SelectionCriteriaForm::MaintainedColumns() const {
  return {{kSelect, "column_name"}, {kSelect, "heading_text"}, {kSelect, "range_selection"},
          {kSelect, "select_type"}, {kSelect, "table_name"},   {kFields, "char_input"},
          {kFields, "comment_text"}, {kFields, "data_type"}};
}

std::vector<BufferKey> SelectionCriteriaForm::SaveCopyColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : kSelectColumns) out.emplace_back(kSelect, c);
  for (const char* c : kFieldColumns) out.emplace_back(kFields, c);
  return out;
}

std::vector<BufferKey> SelectionCriteriaForm::ChangedByOtherColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : kSelectColumns) out.emplace_back(kSelect, c);
  return out;
}

void SelectionCriteriaForm::ClearData() {
  for (const char* c : kSelectColumns) Set("DATA", kSelect, c, "");
  Set("DATA", kSelect, "range_selection", "0");
  for (const char* c : kFieldColumns) Set("DATA", kFields, c, "");
  Set("DATA", kFields, "char_input", "0");
  DataToScreen();
}

void SelectionCriteriaForm::SetDefaults() {
  Set("DATA", kSelect, "select_type", "=");
  Set("DATA", kSelect, "range_selection", "0");
  Set("DATA", kSelect, "latest_update", appservices::TodayYymmdd());
  for (const char* c : {"select_type", "range_selection", "latest_update"}) Set("VALID", kSelect, c, "Y");
  DataToScreen();
}

void SelectionCriteriaForm::KeepKey() {
  const std::string t = platform::Trim(bas__select_nr.Text());
  Set("SAVE", kSelect, "select_nr", t.size() == 1 ? "0" + t : t);
}

void SelectionCriteriaForm::RestoreKey() {
  std::string nr = Get("SAVE", kSelect, "select_nr");
  while (nr.size() > 1 && nr[0] == '0') nr.erase(0, 1);
  bas__select_nr.SetText(nr);
}

void SelectionCriteriaForm::MarkNewRecord() { Set("VALID", kSelect, "range_selection", "N"); }

bool SelectionCriteriaForm::SaveChecks(const std::string& mode) {
  if (mode != "INSERT") return true;
  std::string verdict = "Y";
  if (Get("VALID", kSelect, "select_nr") != "Y") verdict = "N";
  if (Get("DATA", kSelect, "column_name").empty()) verdict = "C";
  if (verdict == "Y") return true;
  Refuse(verdict == "N" ? "Check all fields for valid input." : "Check fields with database validations for valid input.");
  FocusBack();
  return false;
}

int SelectionCriteriaForm::SaveRecordData(const std::string& mode) {
  const int rc = selma_mc_SaveRecord(mode, N());
  if (rc == 0 && mode == "INSERT" && design::gVsIoStatus == appservices::kIoSuccess) com_close.SetEnabled(true);
  return rc;
}

int SelectionCriteriaForm::DeleteRecordData() { return selma_mc_DeleteRecord(N()); }

void SelectionCriteriaForm::RefreshManager() { project_manager::design_tviews().RefreshDMDetail("SELECTIONS"); }

std::string SelectionCriteriaForm::CheckKey() {
  const std::string& t = bas__select_nr.Text();
  if (t.size() == 1 && t[0] >= '1' && t[0] <= '9') return "";
  return "Valid input 1-9.";
}

std::string SelectionCriteriaForm::CheckColumn() {
  const std::string& t = bas__column_name.Text();
  if (t.empty() || t == appservices::gVsFieldValueAtFocus) return "";
  ScreenToData();
  CallGetRecord("READ_RELATED", kFields);
  if (design::gVsIoStatus == appservices::kIoSuccess) {
    // A new column asks for its range again.
    Set("DATA", kSelect, "range_selection", "0");
    bas__range_selection.SetValue(0);
    return "";
  }
  return "Column " + Get("DATA", kSelect, "column_name") +
         ".\nThe column is not defined in the Dictionary for the current base table (" + Get("DATA", "tmp", "table_name") +
         ").";
}

std::string SelectionCriteriaForm::CheckRange() {
  if (bas__range_selection.Value() == 1 && !rb_sel2.Value() && !rb_sel5.Value())
    return "Range can only be checked when Selection Type is 'Not less than' or 'Greater than'.";
  return "";
}

void SelectionCriteriaForm::SelectionTypeClicked() {
  if (bas__range_selection.Value() != 1 || rb_sel2.Value() || rb_sel5.Value()) return;
  forms::Beep();
  forms::MsgBox("Only Y when Range is not given.", forms::vbExclamation, design::gVsAppTitle);
  Set("DATA", kSelect, "range_selection", "0");
  bas__range_selection.SetValue(0);
  try {
    bas__range_selection.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

}  // namespace module_parts
