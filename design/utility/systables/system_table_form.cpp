#include <cstdio>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/dbaccess/session_state.h"
#include "design/utility/systables/find_forms.h"
#include "design/utility/systables/system_tables.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace systables {

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::FieldRules;

namespace {

SystemTable MakeOperatorTable() {
  SystemTable t;
  t.form_name = "oprma_mB";
  t.caption = "Operator Maintenance";
  t.table = "qvd_system_operator";
  t.fields = {{"op_username", "Operator:", 15, "Operator, username on the server.", "Operator", "Operator is mandatory."},
              {"op_name", "Name:", 30, "Name of the operator.", "Name"},
              {"op_batch_que", "Batch Queue:", 31,
               "Name of batch queue that is used as the operators default batch queue.", "Batch Queue", "", true},
              {"op_print_que", "Print Queue:", 31,
               "Name of print queue that is used as the operators default print queue.", "Print Queue", "", true}};
  t.buffer_columns = {"op_username",  "op_name",     "op_code",       "op_code_conv", "op_batch_que",
                      "op_print_que", "op_time_out", "op_print_type", "latest_update"};
  t.read_columns = {"op_username",  "op_name",      "op_code",     "op_code_conv",
                    "op_batch_que", "op_print_que", "op_time_out", "op_print_type"};
  t.insert_columns = {"op_username",  "op_name",      "op_code",     "op_code_conv",
                      "op_batch_que", "op_print_que", "op_time_out", "op_print_type"};
  t.update_columns = {"op_batch_que",  "op_code",       "op_code_conv", "op_name",
                      "op_print_que",  "op_print_type", "op_time_out"};
  t.numbers = {"op_code_conv", "op_time_out"};
  t.help_keyword = "mnt_opr";
  t.guide_topic = "OPERATOR";
  t.finder = "oprfi";
  t.new_record = {{"op_code_conv", "0"}, {"op_time_out", "0"}};
  t.cleared_latest_update = "1858-11-17";
  return t;
}

SystemTable MakeReservedWordTable() {
  SystemTable t;
  t.form_name = "resma_mB";
  t.caption = "Reserved Word Maintenance";
  t.table = "qvd_system_res_words";
  t.fields = {{"reserved_word", "Reserved Word:", 15, "Reserved word.", "Reserved word", "Reserved Word is Mandatory."},
              {"description", "Description:", 40, "Description.", "Description", "Give Description."}};
  t.fields[0].upper = true;
  t.buffer_columns = {"reserved_word", "description", "latest_update"};
  t.read_columns = {"reserved_word", "description"};
  t.insert_columns = {"reserved_word", "description"};
  t.update_columns = {"description"};
  t.blank_substitution = true;
  t.form_title_in_checks = true;
  t.help_keyword = "mnt_rsw";
  t.guide_topic = "RES_WORDS";
  t.finder = "resfi";
  t.today_as_latest_update = true;
  t.cleared_latest_update = "581117";
  return t;
}

std::vector<appservices::BufferKeySpec> Keys(const SystemTable& t) {
  std::vector<appservices::BufferKeySpec> keys;
  for (const std::string& c : t.buffer_columns) keys.push_back({t.table, c, "DSCV"});
  return keys;
}

appservices::MaintenanceSupport& SupportOf(const SystemTable& t) {
  auto* s = new appservices::MaintenanceSupport(t.form_name, Keys(t), [&t]() -> std::unique_ptr<appservices::TemplateForm> {
    return std::make_unique<SystemTableForm>(t, t.form_name == "oprma_mB" ? oprma_ms() : resma_ms());
  });
  s->SetModal(true);
  // The find window disables the form while it loads and hands the chosen
  // key back while it unloads.
  auto form_of = [s, &t](const std::string& caller, int n) -> appservices::TemplateForm* {
    if (caller != t.form_name || n < 0 || static_cast<std::size_t>(n) >= s->mVoForms.size()) return nullptr;
    return s->mVoForms[static_cast<std::size_t>(n)].get();
  };
  appservices::FindCaller procedures;
  procedures.disable_form = [form_of](const std::string&, int, const std::string& caller, int n) {
    try {
      if (auto* form = form_of(caller, n)) form->SetEnabled(false);
    } catch (...) {
    }
  };
  procedures.return_from_find = [s, &t, form_of](const std::string& child, int child_n, const std::string& caller,
                                                 int n) {
    if (appservices::gVsFindOk != "N" && child == t.finder + "_sB") {
      appservices::gVsFindReturned = "Y";
      try {
        s->SetBufferValue("DATA", t.table, t.KeyColumn(), n,
                          SystemFinder(t.finder).GetBufferValue("CURR", t.table, t.KeyColumn(), child_n));
      } catch (...) {
      }
    }
    try {
      if (auto* form = form_of(caller, n)) {
        // The fields show the chosen key before the form takes the focus
        // again: taking it activates the form, which reads the record of
        // the key in its fields.
        form->DataToScreen();
        form->BackFromFinder();
      }
    } catch (...) {
    }
  };
  appservices::RegisterFindCaller(t.form_name, std::move(procedures));
  return *s;
}


}  // namespace

const SystemTable& OperatorTable() {
  static const SystemTable t = MakeOperatorTable();
  return t;
}

const SystemTable& ReservedWordTable() {
  static const SystemTable t = MakeReservedWordTable();
  return t;
}

appservices::MaintenanceSupport& oprma_ms() {
  static appservices::MaintenanceSupport& s = SupportOf(OperatorTable());
  return s;
}

appservices::MaintenanceSupport& resma_ms() {
  static appservices::MaintenanceSupport& s = SupportOf(ReservedWordTable());
  return s;
}

void oprma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  appservices::gVsSkipFieldCheck = "Y";
  oprma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

void resma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  appservices::gVsSkipFieldCheck = "Y";
  resma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

SystemTableForm::SystemTableForm(const SystemTable& spec, appservices::MaintenanceSupport& support)
    : TemplateForm(spec.form_name, spec.caption, support), spec_(spec) {
  BorderStyle = 1;
  MaxButton = false;
  MinButton = false;
  int top = 240, tab = 0;
  for (std::size_t i = 0; i < spec_.fields.size(); ++i) {
    const FieldSpec& f = spec_.fields[i];
    forms::Frame& frame = i == 0 ? key_frame : attr_frame;
    auto label = std::make_unique<forms::Label>(this, "t_bas__" + f.column);
    auto panel = std::make_unique<forms::Panel3D>(this, "Pan_bas__" + f.column);
    auto box = std::make_unique<forms::TextBox>(this, "bas__" + f.column);
    label->SetContainer(&frame);
    panel->SetContainer(&frame);
    box->SetContainer(panel.get());
    label->Caption = f.label;
    label->Move(120, i == 0 ? 300 : top + 60, 1600, 240);
    panel->Move(1800, i == 0 ? 240 : top, 120 * f.max_length + 120, 300);
    box->Move(30, 30, 120 * f.max_length + 60, 240);
    box->MaxLength = f.max_length;
    if (i > 0) top += 360;
    for (forms::Control* c : std::initializer_list<forms::Control*>{label.get(), panel.get(), box.get()})
      c->SetVisible(!f.hidden);
    box->TabIndex = tab++;
    if (f.upper) {
      forms::TextBox* b = box.get();
      b->Change += [b] {
        const int caret = b->SelStart();
        const std::string upper = platform::ToUpperAscii(b->Text());
        if (upper != b->Text()) {
          b->SetText(upper);
          b->SetSelStart(caret);
        }
      };
    }
    FieldRules rules;
    rules.control = box.get();
    rules.help_label = f.help_label;
    rules.help[0] = f.help;
    rules.key_field = i == 0;
    rules.func_flags = i == 0 ? "YNNNNNNN" : "NNNNNNNN";
    if (!f.empty_message.empty()) {
      forms::TextBox* b = box.get();
      const std::string message = f.empty_message;
      rules.check = [b, message] { return platform::Trim(b->Text()).empty() ? message : std::string(); };
      rules.valid = {spec_.table, f.column};
      rules.refocus_on_fail = true;
    }
    labels_.push_back(std::move(label));
    panels_.push_back(std::move(panel));
    boxes_.push_back(std::move(box));
    AddField(rules);
  }
  Func(1).SetContainer(&key_frame);
  Func(1).Caption = "...";
  Func(1).Move(1800 + 120 * spec_.fields[0].max_length + 240, 240, 330, 300);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&com_first, &com_prev, &com_next, &com_last,
                                                                  &com_save, &com_delete, &com_undo, &com_close,
                                                                  &com_helpF1})
    c->TabIndex = tab++;
  LoadEvent += [this] {
    if (Tag.empty()) return;
    Left = (forms::Screen().Width - Width) / 2;
    Top = (forms::Screen().Height - Height) / 2;
    Field(spec_.KeyColumn()).SetText("");
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
  };
}

forms::TextBox& SystemTableForm::Field(const std::string& column) {
  for (std::size_t i = 0; i < spec_.fields.size(); ++i)
    if (spec_.fields[i].column == column) return *boxes_[i];
  throw forms::RuntimeError(730, "Control not found: bas__" + column);
}

void SystemTableForm::ScreenToData() {
  for (const FieldSpec& f : spec_.fields) {
    try {
      Set("DATA", spec_.table, f.column, Field(f.column).Text());
    } catch (...) {
    }
  }
}

void SystemTableForm::DataToScreen() {
  for (const FieldSpec& f : spec_.fields) {
    try {
      Field(f.column).SetText(Get("DATA", spec_.table, f.column));
    } catch (...) {
    }
  }
}

int SystemTableForm::GetRecordData(const std::string& read_mode, const std::string&) {
  const int rc = SystemTableGetRecord(spec_, read_mode, N());
  return rc;
}

std::vector<BufferKey> SystemTableForm::MaintainedColumns() const {
  std::vector<BufferKey> out;
  for (std::size_t i = 1; i < spec_.fields.size(); ++i) out.emplace_back(spec_.table, spec_.fields[i].column);
  return out;
}

std::vector<BufferKey> SystemTableForm::SaveCopyColumns() const {
  std::vector<BufferKey> out;
  for (const std::string& c : spec_.buffer_columns) out.emplace_back(spec_.table, c);
  return out;
}

std::vector<BufferKey> SystemTableForm::ChangedByOtherColumns() const {
  std::vector<BufferKey> out;
  for (const std::string& c : spec_.read_columns) out.emplace_back(spec_.table, c);
  return out;
}

void SystemTableForm::ClearData() {
  for (const std::string& c : spec_.buffer_columns) Set("DATA", spec_.table, c, "");
  Set("DATA", spec_.table, "latest_update", spec_.cleared_latest_update);
  DataToScreen();
}

void SystemTableForm::SetDefaults() {
  for (const auto& [column, value] : spec_.new_record) Set("DATA", spec_.table, column, value);
  if (spec_.today_as_latest_update) {
    Set("DATA", spec_.table, "latest_update", appservices::TodayYymmdd());
    Set("VALID", spec_.table, "latest_update", "Y");
  }
  DataToScreen();
}

void SystemTableForm::KeepKey() { Set("SAVE", spec_.table, spec_.KeyColumn(), KeyText()); }

void SystemTableForm::RestoreKey() { Field(spec_.KeyColumn()).SetText(Get("SAVE", spec_.table, spec_.KeyColumn())); }

void SystemTableForm::MarkNewRecord() {
  for (const FieldSpec& f : spec_.fields)
    if (!f.empty_message.empty()) Set("VALID", spec_.table, f.column, "N");
  // The key was checked on leaving the key area.
  Set("VALID", spec_.table, spec_.KeyColumn(), "Y");
}

bool SystemTableForm::SaveChecks(const std::string& mode) {
  if (mode != "INSERT") return true;
  for (const FieldSpec& f : spec_.fields) {
    if (f.empty_message.empty()) continue;
    if (Get("VALID", spec_.table, f.column) != "Y" || platform::Trim(Get("DATA", spec_.table, f.column)).empty()) {
      forms::Beep();
      forms::MsgBox("Check all fields for valid input", forms::vbExclamation | forms::vbOKOnly, design::gVsAppTitle);
      FocusBack();
      return false;
    }
  }
  return true;
}

int SystemTableForm::SaveRecordData(const std::string& mode) { return SystemTableSaveRecord(spec_, mode, N()); }

int SystemTableForm::DeleteRecordData() { return SystemTableDeleteRecord(spec_, N()); }

void SystemTableForm::OpenFinder(int n) {
  if (n == 1) SystemFinder(spec_.finder).OpenForm(spec_.form_name, N());
}

}  // namespace systables
