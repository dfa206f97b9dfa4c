#include <algorithm>
#include <cstdio>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/dbaccess/session_state.h"
#include "design/utility/systables/base_language.h"
#include "design/utility/systables/find_forms.h"
#include "design/utility/systables/messages.h"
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
  t.width = 7440;
  t.height = 2670;
  t.caption = "Operator Maintenance";
  t.table = "qvd_system_operator";
  t.fields = {{"op_username", "Operator:", 15, "Operator, username on the server.", "Operator", "Operator is mandatory."},
              {"op_name", "Name:", 30, "Name of the operator.", "Name"},
              {"op_batch_que", "Batch Queue:", 31,
               "Name of batch queue that is used as the operators default batch queue.", "Batch Queue", "", true},
              {"op_print_que", "Print Queue:", 31,
               "Name of print queue that is used as the operators default print queue.", "Print Queue", "", true}};
  // The key is kept in capitals: the builder's sign-in looks the operator up
  // in capitals, and "audop" and "AUDOP" are one operator.
  t.fields[0].upper = true;
  t.buffer_columns = {"op_username",  "op_name",     "op_code",       "op_code_conv", "op_batch_que",
                      "op_print_que", "op_time_out", "op_print_type", "latest_update"};
  t.read_columns = {"op_username",  "op_name",      "op_code",     "op_code_conv",
                    "op_batch_que", "op_print_que", "op_time_out", "op_print_type"};
  t.insert_columns = {"op_username",  "op_name",      "op_code",     "op_code_conv",
                      "op_batch_que", "op_print_que", "op_time_out", "op_print_type"};
  t.update_columns = {"op_batch_que",  "op_code",       "op_code_conv", "op_name",
                      "op_print_que",  "op_print_type", "op_time_out"};
  t.numbers = {"op_code_conv", "op_time_out"};
  t.insert_checks = {"op_username"};
  t.help_keyword = "mnt_opr";
  t.guide_topic = "OPERATOR";
  t.finder = "oprfi";
  t.cleared = {{"op_code_conv", "0"}, {"op_time_out", "0"}};
  t.new_record = {{"op_time_out", "0"}};
  t.cleared_latest_update = "1858-11-17";
  return t;
}

SystemTable MakeReservedWordTable() {
  SystemTable t;
  t.form_name = "resma_mB";
  t.width = 7980;
  t.height = 2355;
  t.caption = "Reserved Word Maintenance";
  t.table = "qvd_system_res_words";
  t.fields = {{"reserved_word", "Reserved Word:", 15, "Reserved word.", "Reserved word", "Reserved Word is Mandatory."},
              {"description", "Description:", 40, "Description.", "Description", "Give Description."}};
  t.fields[0].upper = true;
  t.fields[0].more_help = {"Word which should not be used as Table or Column Name."};
  t.buffer_columns = {"reserved_word", "description", "latest_update"};
  t.read_columns = {"reserved_word", "description"};
  t.insert_columns = {"reserved_word", "description"};
  t.update_columns = {"description"};
  t.blank_substitution = true;
  t.insert_checks = {"reserved_word", "description"};
  t.form_title_in_checks = true;
  t.help_keyword = "mnt_rsw";
  t.guide_topic = "RES_WORDS";
  t.finder = "resfi";
  t.today_as_latest_update = true;
  t.cleared_latest_update = "581117";
  return t;
}

SystemTable MakeMessageTable() {
  SystemTable t;
  t.form_name = "mesma_mB";
  t.width = 7995;
  t.height = 3285;
  t.caption = "Default Message Maintenance";
  t.table = "qvd_lang_message";
  t.fields = {{"build_block", "Identity:", 5, "Type of message.", "Identity", "Valid input S_TAB, M_TAB, CMES1."},
              {"mess_nr", "Message Number:", 2, "Message number.", "Message Number"},
              {"user_language", "User Language:", 3, "User language.", "User Language"},
              {"message_text", "Message Text:", 120, "Language specific message.", "Message Text"},
              {"mess_type", "Message Type:", 1, "Message Type:", "Message Type", "Valid input W, A, Q, F, T or H."}};
  t.fields[0].allowed = {"S_TAB", "M_TAB", "CMES1"};
  t.fields[0].upper = true;
  // The key fields leave gVsFieldCheck as it is, the checked identity too.
  t.fields[0].marks_check = false;
  t.fields[1].upper = true;
  t.fields[2].upper = true;
  t.fields[4].allowed = {"Q", "W", "A", "F", "T", "H"};
  t.fields[4].upper = true;
  t.fields[4].more_help = {" W = Warning",           " A = Acknowledgement", " Q = Question",
                           " F = Functionkey Label", " T = Text String",
                           " H = Dynamic part in Screen Heading"};
  t.key_count = 3;
  t.insert_checks = {"mess_type"};
  t.key_func_flags = "YYNNNNNN";
  t.buffer_columns = {"build_block", "mess_nr", "user_language", "message_text", "mess_type", "latest_update"};
  t.read_columns = {"build_block", "mess_nr", "user_language", "message_text", "mess_type"};
  t.help_keyword = "mnt_def_mes";
  t.guide_topic = "DEFAULT_MESS";
  t.finder = "mesfi";
  t.cleared_latest_update = "1858-11-17 00:00:00";
  t.base_language = true;
  t.guide_keeps_skip = true;
  t.get = mesma_mc_GetRecord;
  t.save = mesma_mc_SaveRecord;
  t.remove = mesma_mc_DeleteRecord;
  t.chk_childs = mesma_mc_ChkChilds;
  return t;
}

std::vector<appservices::BufferKeySpec> Keys(const SystemTable& t) {
  std::vector<appservices::BufferKeySpec> keys;
  for (const std::string& c : t.buffer_columns) keys.push_back({t.table, c, "DSCV"});
  return keys;
}

appservices::MaintenanceSupport& SupportOf(const SystemTable& t) {
  auto* s = new appservices::MaintenanceSupport(t.form_name, Keys(t), [&t]() -> std::unique_ptr<appservices::TemplateForm> {
    return std::make_unique<SystemTableForm>(t, t.form_name == "oprma_mB"   ? oprma_ms()
                                                : t.form_name == "resma_mB" ? resma_ms()
                                                                            : mesma_ms());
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
      for (std::size_t i = 0; i < t.key_count; ++i) {
        const std::string& column = t.fields[i].column;
        try {
          s->SetBufferValue("DATA", t.table, column, n,
                            SystemFinder(t.finder).GetBufferValue("CURR", t.table, column, child_n));
        } catch (...) {
        }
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

const SystemTable& MessageTable() {
  static const SystemTable t = MakeMessageTable();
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

appservices::MaintenanceSupport& mesma_ms() {
  static appservices::MaintenanceSupport& s = SupportOf(MessageTable());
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

void mesma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  appservices::gVsSkipFieldCheck = "Y";
  mesma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

void SystemTableForm::LayOutToSize() {
  if (spec_.width <= 0 || spec_.height <= 0) return;
  const forms::Twips border_width = Width - ScaleWidth(), border_height = Height - ScaleHeight();
  Width = spec_.width;
  Height = spec_.height;
  const forms::Twips client_width = spec_.width - border_width, client_height = spec_.height - border_height;
  const forms::Twips row = client_height - appservices::kButtonRow + 30, row_height = appservices::kButtonRow - 60;
  key_frame.Move(60, 0, client_width - 120, key_frame.Height);
  const forms::Twips attr_top = key_frame.Height + 60;
  attr_frame.Move(60, attr_top, client_width - 120, row - 60 - attr_top);
  const forms::Twips browse_width = 4 * 440 + 60;
  pan_browse.Move(120, row, browse_width, row_height);
  const forms::Twips comm_left = pan_browse.Left + browse_width + 60;
  pan_comm.Move(comm_left, row, client_width - 60 - comm_left, row_height);
  // Close, Undo Record, Save, Delete and Help share the row evenly.
  forms::CommandButton* row_buttons[] = {&com_save, &com_delete, &com_close, &com_undo, &com_helpF1};
  std::sort(std::begin(row_buttons), std::end(row_buttons),
            [](const forms::CommandButton* a, const forms::CommandButton* b) { return a->Left < b->Left; });
  const forms::Twips pitch = (pan_comm.Width - 60) / 5;
  forms::Twips left = 60;
  for (forms::CommandButton* b : row_buttons) {
    b->Move(left, 45, pitch - 60, 330);
    left += pitch;
  }
}

SystemTableForm::SystemTableForm(const SystemTable& spec, appservices::MaintenanceSupport& support)
    : TemplateForm(spec.form_name, spec.caption, support, "pan_comm_2"), spec_(spec) {
  BorderStyle = 1;
  MaxButton = false;
  MinButton = false;
  // Grey, with the window's own font bold (the controls keep theirs).
  BackColor = 0x00C0C0C0;
  Font.bold = true;
  // The fields and buttons follow the frame's own controls in the tab order,
  // so that TAB goes from one field to the next.
  int top = 240, key_top = 240, tab = 1000;
  const forms::Twips key_right = 1800 + 120 * spec_.fields[0].max_length + 240;
  if (spec_.key_count > 1) {
    // A key of several fields: a row each, the attributes below them.
    const forms::Twips bottom = attr_frame.Top + attr_frame.Height;
    const forms::Twips key_height = 240 + 360 * static_cast<forms::Twips>(spec_.key_count) + 60;
    key_frame.Move(key_frame.Left, key_frame.Top, key_frame.Width, key_height);
    attr_frame.Move(attr_frame.Left, key_height + 60, attr_frame.Width, bottom - key_height - 60);
  }
  const forms::Twips widest = attr_frame.Width - 1920;
  for (std::size_t i = 0; i < spec_.fields.size(); ++i) {
    const FieldSpec& f = spec_.fields[i];
    const bool key = i < spec_.key_count;
    forms::Frame& frame = key ? key_frame : attr_frame;
    auto label = std::make_unique<forms::Label>(this, "t_bas__" + f.column);
    auto panel = std::make_unique<forms::Panel3D>(this, "Pan_bas__" + f.column);
    auto box = std::make_unique<forms::TextBox>(this, "bas__" + f.column);
    label->SetContainer(&frame);
    panel->SetContainer(&frame);
    box->SetContainer(panel.get());
    label->Caption = f.label;
    const int row = key ? key_top : top;
    label->Move(120, row + 60, 1600, 240);
    panel->Move(1800, row, std::min<forms::Twips>(120 * f.max_length + 120, widest), 300);
    box->Move(30, 30, std::min<forms::Twips>(120 * f.max_length + 60, widest - 60), 240);
    box->MaxLength = f.max_length;
    (key ? key_top : top) += 360;
    for (forms::Control* c : std::initializer_list<forms::Control*>{label.get(), panel.get(), box.get()})
      c->SetVisible(!f.hidden);
    box->TabIndex = tab++;
    if (f.upper) appservices::KeepUpperCase(*box);
    FieldRules rules;
    rules.control = box.get();
    rules.help_label = f.help_label;
    rules.help[0] = f.help;
    for (std::size_t i = 0; i < f.more_help.size() && i + 1 < rules.help.size(); ++i) rules.help[i + 1] = f.more_help[i];
    rules.key_field = key;
    rules.func_flags = key ? spec_.key_func_flags : spec_.attr_func_flags;
    // Every field's focus empties the look-up table of the function button.
    rules.own_lookup_table = true;
    if (!f.empty_message.empty()) {
      forms::TextBox* b = box.get();
      const std::string message = f.empty_message;
      const std::vector<std::string> allowed = f.allowed;
      rules.check = [b, message, allowed] {
        const std::string text = platform::Trim(b->Text());
        const bool ok = allowed.empty() ? !text.empty() : std::find(allowed.begin(), allowed.end(), text) != allowed.end();
        return ok ? std::string() : message;
      };
      rules.valid = {spec_.table, f.column};
      rules.refocus_on_fail = true;
      rules.marks_check = f.marks_check;
    }
    labels_.push_back(std::move(label));
    panels_.push_back(std::move(panel));
    boxes_.push_back(std::move(box));
    AddField(rules);
  }
  Func(1).SetContainer(&key_frame);
  Func(1).Caption = "...";
  Func(1).Move(key_right, 240, 330, 300);
  if (spec_.base_language) {
    // "L&ocal Language" opens the window that changes the base language
    // shown beside it.
    Func(2).SetContainer(&key_frame);
    Func(2).MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
    Func(2).Caption = "L&ocal Language";
    Func(2).Move(key_right + 1200, 960, 1500, 300);
    pan_loc_lang_ = std::make_unique<forms::Panel3D>(this, "Pan_loc_lang");
    loc_lang_ = std::make_unique<forms::TextBox>(this, "Loc_lang");
    pan_loc_lang_->SetContainer(&key_frame);
    loc_lang_->SetContainer(pan_loc_lang_.get());
    pan_loc_lang_->Move(key_right + 2760, 960, 480, 300);
    loc_lang_->Move(30, 30, 420, 240);
    loc_lang_->MaxLength = 3;
    loc_lang_->SetEnabled(false);
  }
  // The extra buttons, invisible and without action, carry their captions.
  for (int i = 1; i <= 8; ++i) {
    Numbered("com_ext_", i).Caption = "EF" + std::to_string(i);
    Numbered("com_ext_", i).SetVisible(false);
  }
  // "&Undo Record" stands in the button row, after Close; a press on it
  // leaves the field being left unchecked.
  com_undo.SetContainer(&pan_comm);
  com_undo.Caption = "&Undo Record";
  com_undo.TabStop = true;
  com_undo.Move(com_close.Left + 1200, com_close.Top, com_close.Width, com_close.Height);
  com_helpF1.Move(com_undo.Left + 1200, com_helpF1.Top, com_helpF1.Width, com_helpF1.Height);
  com_undo.MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
  for (forms::Control* c : std::initializer_list<forms::Control*>{&com_first, &com_prev, &com_next, &com_last,
                                                                  &com_save, &com_delete, &com_undo, &com_close,
                                                                  &com_helpF1})
    c->TabIndex = tab++;
  LoadEvent += [this] {
    if (Tag.empty()) return;
    LayOutToSize();
    Left = (forms::Screen().Width - Width) / 2;
    Top = (forms::Screen().Height - Height) / 2;
    if (spec_.base_language) {
      // Usable in every mode; the focused field enables it.
      State().FuncMode[2] = "";
      Func(2).SetVisible(true);
    }
    for (std::size_t i = 0; i < spec_.key_count; ++i) Field(spec_.fields[i].column).SetText("");
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
  };
  Line6.SetContainer(&com_guide);
  Line6.X1 = 60;
  Line6.X2 = 180;
  Line6.Y1 = Line6.Y2 = 255;
  // The frames and panels that cover the window show its grey, not a colour
  // of their own.
  for (forms::Control* c : Controls())
    if ((dynamic_cast<forms::Frame*>(c) || dynamic_cast<forms::Panel3D*>(c)) && c->BackColor == forms::vbButtonFace)
      c->BackColor = BackColor;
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

int SystemTableForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return spec_.get ? spec_.get(read_mode, N(), related) : SystemTableGetRecord(spec_, read_mode, N());
}

std::string SystemTableForm::KeyText() {
  std::string key;
  for (std::size_t i = 0; i < spec_.key_count; ++i) {
    const std::string text = Field(spec_.fields[i].column).Text();
    if (platform::Trim(text).empty()) return "";
    key += text;
  }
  return key;
}

std::string SystemTableForm::FuncCaption(int n) const {
  if (n == 1) return "...";
  return n == 2 && spec_.base_language ? "L&ocal Language" : "";
}

void SystemTableForm::Activated() {
  if (!spec_.base_language) return;
  // The base language read puts it into the buffers as the user language.
  // A record being edited keeps its buffers as they were: SAVE is what the
  // update compares with the stored row, and a message of another language
  // would otherwise look changed by another user.
  const bool editing = State().FormMode != "SHOW";
  std::vector<std::pair<std::string, std::string>> kept;
  if (editing)
    for (const char* buffer : {"CURR", "DATA", "SAVE", "VALID"})
      kept.emplace_back(buffer, Get(buffer, spec_.table, "user_language"));
  std::string language;
  if (mesma_mc_ReadBaseLanguage(N(), language) != 0) language.clear();
  for (const auto& [buffer, value] : kept) Set(buffer, spec_.table, "user_language", value);
  loc_lang_->SetText(language);
}

std::vector<BufferKey> SystemTableForm::MaintainedColumns() const {
  std::vector<BufferKey> out;
  for (std::size_t i = spec_.key_count; i < spec_.fields.size(); ++i) out.emplace_back(spec_.table, spec_.fields[i].column);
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
  for (const auto& [column, value] : spec_.cleared) Set("DATA", spec_.table, column, value);
  Set("DATA", spec_.table, "latest_update", spec_.cleared_latest_update);
  DataToScreen();
}

void SystemTableForm::SetDefaults() {
  for (const auto& [column, value] : spec_.new_record) Set("DATA", spec_.table, column, value);
  if (spec_.today_as_latest_update) Set("DATA", spec_.table, "latest_update", appservices::TodayYymmdd());
  Set("VALID", spec_.table, "latest_update", "Y");
  DataToScreen();
}

void SystemTableForm::KeepKey() {
  for (std::size_t i = 0; i < spec_.key_count; ++i)
    Set("SAVE", spec_.table, spec_.fields[i].column, Field(spec_.fields[i].column).Text());
}

void SystemTableForm::RestoreKey() {
  for (std::size_t i = 0; i < spec_.key_count; ++i)
    Field(spec_.fields[i].column).SetText(Get("SAVE", spec_.table, spec_.fields[i].column));
}

void SystemTableForm::MarkNewRecord() {
  for (std::size_t i = spec_.key_count; i < spec_.fields.size(); ++i)
    if (!spec_.fields[i].empty_message.empty()) Set("VALID", spec_.table, spec_.fields[i].column, "N");
}

bool SystemTableForm::SaveChecks(const std::string& mode) {
  if (mode != "INSERT") return true;
  // The flags the field checks left, and no checked field empty.
  auto refused = [this](const FieldSpec& f) {
    const bool flagged =
        std::find(spec_.insert_checks.begin(), spec_.insert_checks.end(), f.column) != spec_.insert_checks.end();
    return (flagged && Get("VALID", spec_.table, f.column) != "Y") ||
           (!f.empty_message.empty() && platform::Trim(Get("DATA", spec_.table, f.column)).empty());
  };
  for (const FieldSpec& f : spec_.fields) {
    if (refused(f)) {
      forms::Beep();
      forms::MsgBox("Check all fields for valid input", forms::vbExclamation | forms::vbOKOnly, design::gVsAppTitle);
      FocusBack();
      return false;
    }
  }
  return true;
}

std::string SystemTableForm::FieldCheckTitle() const {
  return spec_.form_title_in_checks ? "Form: " + spec_.caption : TemplateForm::FieldCheckTitle();
}

int SystemTableForm::SaveRecordData(const std::string& mode) {
  return spec_.save ? spec_.save(mode, N()) : SystemTableSaveRecord(spec_, mode, N());
}

int SystemTableForm::DeleteRecordData() {
  return spec_.remove ? spec_.remove(N()) : SystemTableDeleteRecord(spec_, N());
}

bool SystemTableForm::DeleteAllowed() {
  const int rc = appservices::CallDataProcedure("ChkChilds", [&] {
    return spec_.chk_childs ? spec_.chk_childs(N()) : SystemTableChkChilds(spec_, N());
  });
  return rc == 0 && design::gVsIoStatus == appservices::kIoNotFound;
}

void SystemTableForm::OpenFinder(int n) {
  if (n == 1) SystemFinder(spec_.finder).OpenForm(spec_.form_name, N());
  if (n == 2 && spec_.base_language) {
    // The base language window; the next activation shows what it stored.
    appservices::gVsSkipFieldCheck = "Y";
    melan_us_OpenForm(N(), 0);
    FocusBack();
  }
}

void SystemTableForm::FinderClosed(int n) {
  if (n != 1) return;
  try {
    Field(spec_.fields.front().column).SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

}  // namespace systables
