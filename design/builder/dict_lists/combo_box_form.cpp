#include "design/builder/dict_lists/combo_box_form.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/dict_domains/dict_forms.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dict_lists {

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::FieldRules;

namespace {

constexpr const char* kList = "qvd_libdef_lov_table";
constexpr const char* kValue = "qvd_libdef_lov_value";
const char* const kListColumns[] = {"lov_table_name", "description",  "code_length",  "text_length",
                                    "error_message",  "label_text",   "code_heading", "text_heading",
                                    "nr_of_rows",     "heb_type",     "latest_update"};
const char* const kValueColumns[] = {"lov_table_name", "lov_code", "lov_descr", "latest_update"};
constexpr const char* kNoDate = "1858-11-17";

template <std::size_t N>
std::vector<appservices::BufferKeySpec> Keys(const char* table, const char* const (&columns)[N]) {
  std::vector<appservices::BufferKeySpec> keys;
  for (const char* c : columns) keys.push_back({table, c, "DSCV"});
  return keys;
}

template <std::size_t N>
std::vector<BufferKey> Columns(const char* table, const char* const (&columns)[N]) {
  std::vector<BufferKey> out;
  for (const char* c : columns) out.emplace_back(table, c);
  return out;
}

void Place(forms::Frame& area, forms::Label& label, const char* caption, forms::Control& field, int top, int width) {
  label.SetContainer(&area);
  field.SetContainer(&area);
  label.Caption = caption;
  label.Move(120, top + 60, 1600, 240);
  field.Move(1800, top, width, 300);
}

}  // namespace

// ---- support modules ---------------------------------------------------------------

appservices::MaintenanceSupport& lotma_ms() {
  static appservices::MaintenanceSupport support("lotma_mB", Keys(kList, kListColumns),
                                                 [] { return std::make_unique<ComboBoxForm>(); });
  return support;
}

appservices::MaintenanceSupport& locma_ms() {
  static appservices::MaintenanceSupport& support = [] () -> appservices::MaintenanceSupport& {
    static appservices::MaintenanceSupport s("locma_mB", Keys(kValue, kValueColumns),
                                             [] { return std::make_unique<ItemForm>(); });
    // The combo box window waits for its items to be done.
    s.SetDialog(true);
    return s;
  }();
  return support;
}

void lotma_ms_OpenForm(const appservices::CallingContext& context) {
  // The field that has the focus in the calling window is not checked when
  // the focus passes to the new window.
  appservices::gVsSkipFieldCheck = "Y";
  lotma_ms().OpenForm(context.caller_name, context.caller_instance, context.context_word, context.caller_form);
}

int lotma_ms_AddBufferSlot() { return dict_domains::AddDataSlot(lotma_ms(), {{kList, "lov_table_name"}}); }

std::string lotma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return lotma_ms().GetBufferValue(buffer, table, column, n);
}

std::string lotma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return lotma_ms().SetBufferValue(buffer, table, column, n, value);
}

void lotma_ms_SendData(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (child != "locma_mB" || caller != "lotma_mB") return;
  locma_ms_SetBufferValue("DATA", kValue, "lov_table_name", child_n,
                          lotma_ms_GetBufferValue("DATA", kList, "lov_table_name", caller_n));
}

void locma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  appservices::gVsSkipFieldCheck = "Y";
  locma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

std::string locma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return locma_ms().GetBufferValue(buffer, table, column, n);
}

std::string locma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return locma_ms().SetBufferValue(buffer, table, column, n, value);
}

// ---- the combo box window ------------------------------------------------------------

ComboBoxForm::ComboBoxForm() : TemplateForm("lotma_mB", "Maintain Combo Box", lotma_ms(), "pan_comm_2") {
  Place(key_frame, t_bas__lov_table_name, "Combo Box Name:", bas__lov_table_name, 240, 2640);
  Place(attr_frame, t_bas__description, "Description:", bas__description, 240, 3840);
  bas__lov_table_name.MaxLength = 20;
  bas__description.MaxLength = 30;
  Func(1).Caption = com_func_1_alt.Caption = "&Items...";
  Func(1).SetContainer(&pan_comm_1);
  Func(1).Move(60, 60, 1200, 330);
  com_func_1_alt.SetContainer(&pan_comm);
  com_func_1_alt.Move(5700, 60, 1200, 330);
  com_func_1_alt.Click += [this] { FunctionButton(1); };
  com_func_1_alt.MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
  // The extension buttons, which act on neither window, and the function
  // buttons this window does not use lie hidden behind Items...
  for (int i = 1; i <= 8; ++i) {
    forms::CommandButton& ext = Numbered("com_ext_", i);
    ext.Caption = "EF" + std::to_string(i);
    ext.SetContainer(&pan_comm_1);
    ext.Move(60, 60, 1200, 330);
    ext.SetVisible(false);
    if (i >= 2) {
      Func(i).SetContainer(&pan_comm_1);
      Func(i).Move(60, 60, 1200, 330);
    }
  }
  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__lov_table_name, &bas__description, &Func(1), &com_first, &com_prev, &com_next, &com_last,
           &com_save, &com_delete, &com_close, &com_helpF1, &com_func_1_alt})
    c->TabIndex = tab++;
  dict_domains::KeepUpperCase(bas__lov_table_name);

  FieldRules key;
  key.control = &bas__lov_table_name;
  key.help_label = "Combo Box Name";
  key.help[0] = "Name of the Combo Box.";
  key.key_field = true;
  key.check = [this] {
    return platform::Trim(bas__lov_table_name.Text()).empty() ? "Combo Box Name is mandatory." : "";
  };
  key.valid = {kList, "lov_table_name"};
  key.refocus_on_fail = true;
  AddField(key);

  FieldRules description;
  description.control = &bas__description;
  description.help_label = "Description";
  description.help[0] = "Combo Box description.";
  // Items... only for a stored combo box: its button has no mode of its own.
  description.func_flags_now = [this] { return std::string(State().FormMode == "UPDATE" ? "Y" : "N") + "NNNNNNN"; };
  AddField(description);
  // The Items button follows the mode the attribute step has just set.
  bas__description.GotFocus += [this] { EnableFuncButtons(); };
  // Of the two Items buttons only the one of the row in front.
  for (forms::TextBox* b : {&bas__lov_table_name, &bas__description})
    b->GotFocus += [this] {
      dict_domains::EnableTwins(Func(1), com_func_1_alt, Func(1).Enabled() || com_func_1_alt.Enabled());
    };

  LoadEvent += [this] {
    if (Tag.empty()) return;
    Icon = forms::LoadPicture(dict_domains::kDictionaryIcon);
    State().FuncMode[1] = "";
    dict_domains::ShowCommandPanels(*this, pan_comm_1, {&com_func_1_alt}, {&Func(1)});
    dict_domains::EnableTwins(Func(1), com_func_1_alt, false);
    Func(1).SetVisible(true);
    for (int i = 2; i <= 8; ++i) Func(i).SetVisible(false);
    bas__lov_table_name.SetText("");
    const std::string key = dict_domains::NavigatorKey(State().CallerName);
    if (!key.empty()) Set("DATA", kList, "lov_table_name", key);
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
    Refresh();
  };
}

void ComboBoxForm::ScreenToData() {
  Set("DATA", kList, "lov_table_name", bas__lov_table_name.Text());
  Set("DATA", kList, "description", bas__description.Text());
}

void ComboBoxForm::RefreshManager() { dictionary_manager::dict_tviews().RefreshTWDetail(RefreshMode()); }

void ComboBoxForm::DataToScreen() {
  bas__lov_table_name.SetText(Get("DATA", kList, "lov_table_name"));
  bas__description.SetText(Get("DATA", kList, "description"));
}

int ComboBoxForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return lotma_mc_GetRecord(read_mode, N(), related);
}

void ComboBoxForm::OpenFinder(int n) {
  if (n != 1) return;
  locma_ms_OpenForm("lotma_mB", N(), Caption, this);
  // The item window has closed: back to the description.
  try {
    bas__description.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

void ComboBoxForm::PopupItems() {
  // Items... also through its twin in the full row.
  if (!(com_func_1_alt.Enabled() && com_func_1_alt.Visible())) return;
  dict_domains::ShowPopupFunction(1, FuncCaption(1));
  // The popup command presses the own button, which lies covered behind
  // the full row: it takes the press until the next field enables the
  // buttons again.
  Func(1).SetEnabled(true);
}

void ComboBoxForm::KeyAreaEntered() { dict_domains::EnableTwins(Func(1), com_func_1_alt, false); }

void ComboBoxForm::AttributesEntered() {
  // Items... only on a stored combo box, at once also when the focus is
  // already in the description (a save of a new one by Enter).
  const bool update = State().FormMode == "UPDATE";
  appservices::gVsFuncEnabled1 = update ? "Y" : "N";
  dict_domains::EnableTwins(Func(1), com_func_1_alt, update);
}

std::vector<BufferKey> ComboBoxForm::MaintainedColumns() const { return {{kList, "description"}}; }

std::vector<BufferKey> ComboBoxForm::SaveCopyColumns() const { return Columns(kList, kListColumns); }

std::vector<BufferKey> ComboBoxForm::ChangedByOtherColumns() const { return Columns(kList, kListColumns); }

void ComboBoxForm::ClearData() {
  for (const char* c : kListColumns) Set("DATA", kList, c, "");
  for (const char* c : {"code_length", "text_length", "nr_of_rows"}) Set("DATA", kList, c, "0");
  Set("DATA", kList, "latest_update", kNoDate);
  DataToScreen();
}

void ComboBoxForm::SetDefaults() {
  const std::pair<const char*, std::string> defaults[] = {{"code_length", "10"}, {"text_length", "30"},
                                                          {"nr_of_rows", "10"},  {"heb_type", "N"},
                                                          {"latest_update", dict_domains::TodayIso()}};
  for (const auto& [column, value] : defaults) {
    Set("DATA", kList, column, value);
    Set("VALID", kList, column, "Y");
  }
  DataToScreen();
}

void ComboBoxForm::KeepKey() { Set("SAVE", kList, "lov_table_name", bas__lov_table_name.Text()); }

void ComboBoxForm::RestoreKey() { bas__lov_table_name.SetText(Get("SAVE", kList, "lov_table_name")); }

bool ComboBoxForm::SaveChecks(const std::string& mode) {
  if (mode != "INSERT" || Get("VALID", kList, "lov_table_name") == "Y") return true;
  Refuse("Check all fields for valid input");
  FocusBack();
  return false;
}

int ComboBoxForm::SaveRecordData(const std::string& mode) { return lotma_mc_SaveRecord(mode, N()); }

int ComboBoxForm::DeleteRecordData() { return lotma_mc_DeleteRecord(N()); }

// ---- the item window ------------------------------------------------------------------

ItemForm::ItemForm() : TemplateForm("locma_mB", "Maintain Item", locma_ms(), "pan_comm_2") {
  Place(key_frame, t_bas__lov_code, "Item:", bas__lov_code, 240, 2640);
  Place(attr_frame, t_bas__lov_descr, "Description:", bas__lov_descr, 240, 3840);
  pan_key_hidden.SetContainer(&key_frame);
  pan_key_hidden.Move(4500, 240, 1080, 330);
  pan_key_hidden.SetVisible(false);
  for (forms::TextBox* b : {&bas__lov_table_name, &bas__lov_codex}) {
    b->SetContainer(&pan_key_hidden);
    b->Move(0, 0, 1080, 330);
    b->TabStop = false;
  }
  bas__lov_table_name.MaxLength = 20;
  // Below the command row, out of the window whether the row shows or not;
  // the function buttons are hidden at load and no button there acts.
  pan_comm_1.Move(60, appservices::kClientHeight + appservices::kButtonRow, appservices::kClientWidth - 120,
                  appservices::kButtonRow - 60);
  for (int i = 1; i <= 8; ++i) {
    forms::CommandButton& ext = Numbered("com_ext_", i);
    ext.Caption = "EF" + std::to_string(i);
    for (forms::CommandButton* b : {&ext, &Func(i)}) {
      b->SetContainer(&pan_comm_1);
      b->Move(60 + (i - 1) * 870, 45, 840, 330);
    }
  }
  bas__lov_descr.MaxLength = 30;
  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{&bas__lov_code, &bas__lov_descr, &com_first,
                                                                  &com_prev, &com_next, &com_last, &com_save,
                                                                  &com_delete, &com_close, &com_helpF1})
    c->TabIndex = tab++;
  dict_domains::KeepUpperCase(bas__lov_table_name);
  // The list holds the combo box's codes as they are stored each time it
  // drops down in the key area.
  bas__lov_code.DropDown += [this] { FillCodeList(); };
  bas__lov_code.Change += [this] {
    if (bas__lov_code.Text().size() > 20) bas__lov_code.SetText(bas__lov_code.Text().substr(0, 20));
  };

  FieldRules code;
  code.control = &bas__lov_code;
  code.help_label = "Item";
  code.help[0] = "Item value.";
  code.help[1] = "One of the values to be shown in the Combo Box.";
  code.key_field = true;
  AddField(code);

  FieldRules description;
  description.control = &bas__lov_descr;
  description.help_label = "Description";
  description.help[0] = "Description of item value.";
  AddField(description);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&bas__lov_code, &bas__lov_descr})
    c->GotFocus += [this] { State().LookupTable.clear(); };

  LoadEvent += [this] {
    if (Tag.empty()) return;
    // A dialog over the combo box window: it takes no maintenance window's
    // icon.
    Icon = {};
    for (int i = 1; i <= 8; ++i) {
      State().FuncMode[static_cast<std::size_t>(i)] = "UNDEF";
      Func(i).SetVisible(false);
    }
    bas__lov_code.SetText("");
    bas__lov_table_name.SetText("");
    if (State().CallerName == "lotma_mB") lotma_ms_SendData("locma_mB", N(), State().CallerName, State().CallerIndex);
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
    Refresh();
  };
}

std::string ItemForm::KeyText() {
  // The attribute step of the first activation needs both key parts.
  return platform::Trim(bas__lov_table_name.Text()).empty() ? "" : bas__lov_code.Text();
}

void ItemForm::ScreenToData() {
  Set("DATA", kValue, "lov_code", bas__lov_code.Text());
  Set("DATA", kValue, "lov_table_name", bas__lov_table_name.Text());
  Set("DATA", kValue, "lov_descr", bas__lov_descr.Text());
}

void ItemForm::DataToScreen() {
  bas__lov_code.SetText(Get("DATA", kValue, "lov_code"));
  bas__lov_table_name.SetText(Get("DATA", kValue, "lov_table_name"));
  bas__lov_descr.SetText(Get("DATA", kValue, "lov_descr"));
}

int ItemForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return locma_mc_GetRecord(read_mode, N(), related);
}

std::string ItemForm::FillCodeList() {
  if (State().FormMode != "SHOW") return "Y";
  bas__lov_code.Clear();
  // The hourglass while the codes are read, the pointer back on every way
  // out and before an error is told.
  appservices::Hourglass hourglass;
  const std::string list = Get("DATA", kValue, "lov_table_name");
  for (int page = 0;; ++page) {
    std::vector<std::string> codes;
    const int rc = locma_mc_ReadCodes(list, page, codes);
    if (rc == 100) return "Y";
    if (rc != 0) {
      hourglass.Off();
      forms::MsgBox("Error while retrieving list of items\r\n" + appservices::WOLK_SrvErrorText(),
                    forms::vbExclamation, design::gVsAppTitle);
      return "N";
    }
    for (const std::string& c : codes) bas__lov_code.AddItem(c);
    if (page == 0 && bas__lov_code.ListCount() > 0) bas__lov_code.SetText(bas__lov_code.List(0));
  }
}

std::vector<BufferKey> ItemForm::MaintainedColumns() const { return {{kValue, "lov_descr"}}; }

std::vector<BufferKey> ItemForm::SaveCopyColumns() const { return Columns(kValue, kValueColumns); }

std::vector<BufferKey> ItemForm::ChangedByOtherColumns() const { return Columns(kValue, kValueColumns); }

void ItemForm::ClearData() {
  Set("DATA", kValue, "lov_code", "");
  Set("DATA", kValue, "lov_descr", "");
  Set("DATA", kValue, "latest_update", kNoDate);
  DataToScreen();
}

void ItemForm::SetDefaults() {
  Set("DATA", kValue, "latest_update", dict_domains::TodayIso());
  Set("VALID", kValue, "latest_update", "Y");
  DataToScreen();
}

void ItemForm::KeepKey() {
  Set("SAVE", kValue, "lov_code", bas__lov_code.Text());
  Set("SAVE", kValue, "lov_table_name", bas__lov_table_name.Text());
}

void ItemForm::RestoreKey() {
  bas__lov_code.SetText(Get("SAVE", kValue, "lov_code"));
  bas__lov_table_name.SetText(Get("SAVE", kValue, "lov_table_name"));
}

int ItemForm::SaveRecordData(const std::string& mode) { return locma_mc_SaveRecord(mode, N()); }

int ItemForm::DeleteRecordData() { return locma_mc_DeleteRecord(N()); }

}  // namespace dict_lists
