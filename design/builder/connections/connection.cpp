#include "design/builder/connections/connection.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/connections/data_forms.h"
#include "design/builder/find/finders.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace connections {

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::FieldRules;

namespace {

constexpr const char* kExtsub = "qvd_screen_extsub";
constexpr const char* kGeneral = "qvd_screen_general";
const char* const kExtsubColumns[] = {"module_name", "module_to_call", "after_update",
                                      "comment_text", "act_type",      "latest_update"};
const char* const kGeneralColumns[] = {"build_block", "description", "module_name"};

std::vector<appservices::BufferKeySpec> Keys() {
  std::vector<appservices::BufferKeySpec> keys = {
      {"tmp", "module_name", "D"}, {"tmp", "build_block", "D"}, {kGeneral, "pc_modal", "D"}};
  for (const char* c : kExtsubColumns) keys.push_back({kExtsub, c, "DSCV"});
  for (const char* c : kGeneralColumns) keys.push_back({kGeneral, c, "DSV"});
  return keys;
}

ConnectionForm& FormOf(int n) {
  return static_cast<ConnectionForm&>(*conma_ms().mVoForms.at(static_cast<std::size_t>(n)));
}

}  // namespace

appservices::MaintenanceSupport& conma_ms() {
  static appservices::MaintenanceSupport* support = [] {
    auto* s = new appservices::MaintenanceSupport("conma_mB", Keys(),
                                                  [] { return std::make_unique<ConnectionForm>(); });
    appservices::RegisterFindCaller("conma_mB", {conma_ms_DisableForm, conma_ms_ReturnFromFind});
    return s;
  }();
  return *support;
}

void conma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  conma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

std::string conma_ms_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return conma_ms().GetBufferValue(buffer, table, column, n);
}

std::string conma_ms_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return conma_ms().SetBufferValue(buffer, table, column, n, value);
}

void conma_ms_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (caller != "conma_mB") return;
  try {
    if (child == "dtdma_bB" || child == "dtrma_bB") {
      auto set = child == "dtdma_bB" ? dtdma_bs_SetBufferValue : dtrma_bs_SetBufferValue;
      set("DATA", "tsel", "calling_module", child_n, conma_ms_GetBufferValue("DATA", kExtsub, "module_name", caller_n));
      set("DATA", "tsel", "called_module", child_n,
          conma_ms_GetBufferValue("DATA", kExtsub, "module_to_call", caller_n));
      set("DATA", "tmp", "BblockCalling", child_n, conma_ms_GetBufferValue("DATA", "tmp", "build_block", caller_n));
      set("DATA", "tmp", "BblockCalled", child_n, conma_ms_GetBufferValue("DATA", kGeneral, "build_block", caller_n));
    }
    FormOf(caller_n).SetEnabled(false);
  } catch (...) {
  }
}

void conma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (caller != "conma_mB") return;
  try {
    if (child == "prpfi_sB" && appservices::gVsFindOk != "N") {
      appservices::gVsFindReturned = "Y";
      conma_ms_SetBufferValue("DATA", kExtsub, "module_to_call", caller_n,
                              find::prpfi_ss_GetBufferValue("CURR", kGeneral, "module_name", child_n));
    }
    FormOf(caller_n).BackFromFinder();
  } catch (...) {
  }
}

// ---- the window -------------------------------------------------------------

ConnectionForm::ConnectionForm() : TemplateForm("conma_mB", "Maintain Connection", conma_ms()) {
  bas__module_to_call.SetContainer(&key_frame);
  t_module_to_call.SetContainer(&key_frame);
  Func(1).SetContainer(&key_frame);
  Func(1).Caption = "...";
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__comment_text, &SR01_build_block, &SR01_description, &t_comment_text, &t_build_block, &t_description})
    c->SetContainer(&attr_frame);
  t_module_to_call.Caption = "Called Module:";
  t_comment_text.Caption = "Comment:";
  t_build_block.Caption = "Building Block:";
  t_description.Caption = "Description:";
  t_module_to_call.Move(120, 300, 1600, 240);
  bas__module_to_call.Move(1800, 240, 2000, 300);
  Func(1).Move(3840, 240, 330, 300);
  t_comment_text.Move(120, 300, 1600, 240);
  bas__comment_text.Move(1800, 240, 3600, 300);
  t_build_block.Move(120, 660, 1600, 240);
  SR01_build_block.Move(1800, 600, 900, 300);
  t_description.Move(120, 1020, 1600, 240);
  SR01_description.Move(1800, 960, 4800, 300);
  bas__module_to_call.MaxLength = 15;
  bas__comment_text.MaxLength = 25;
  for (forms::TextBox* t : {&SR01_build_block, &SR01_description}) {
    t->Locked = true;
    t->TabStop = false;
  }
  com_delivered_data.Caption = com_delivered_data_alt.Caption = "Del&ivered Data...";
  com_returned_data.Caption = "Re&turned Data...";
  com_returned_data_alt.Caption = "Ret&urned Data...";
  // Two rows of command buttons in one place below the fields, the one of
  // the builder option in front: the data buttons alone, or Save, Delete,
  // Close, Help and the data buttons.
  com_delivered_data.SetContainer(&pan_comm_1);
  com_returned_data.SetContainer(&pan_comm_1);
  com_delivered_data_alt.SetContainer(&pan_comm_2);
  com_returned_data_alt.SetContainer(&pan_comm_2);
  int left = 60;
  for (forms::CommandButton* b : {&com_save, &com_delete, &com_close, &com_helpF1}) {
    b->SetContainer(&pan_comm_2);
    b->Move(left, 45, 960, 330);
    left += 1000;
  }
  for (forms::CommandButton* b : {&com_delivered_data, &com_delivered_data_alt}) b->Move(4080, 45, 1440, 330);
  for (forms::CommandButton* b : {&com_returned_data, &com_returned_data_alt}) b->Move(5580, 45, 1440, 330);
  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &bas__module_to_call, &bas__comment_text, &com_first, &com_prev, &com_next, &com_last, &com_save,
           &com_delete, &com_close, &com_helpF1, &com_delivered_data, &com_returned_data, &com_delivered_data_alt,
           &com_returned_data_alt})
    c->TabIndex = tab++;

  FieldRules key;
  key.control = &bas__module_to_call;
  key.help_label = "Called Module";
  key.help[0] = "Design Module to call, module must exist.";
  key.key_field = true;
  key.func_flags = "YNNNNNNN";
  AddField(key);

  FieldRules comment;
  comment.control = &bas__comment_text;
  comment.help_label = "Comment";
  comment.help[0] = "Description of the connection.";
  AddField(comment);

  // After the frame's handler: the data buttons go only when the key area
  // is entered, not when the user chose to stay in the attributes.
  bas__module_to_call.GotFocus += [this] {
    if (State().FormMode == "SHOW") DataButtons(false);
  };
  bas__module_to_call.Change += [this] {
    const int caret = bas__module_to_call.SelStart();
    const std::string upper = platform::ToUpperText(bas__module_to_call.Text());
    if (upper != bas__module_to_call.Text()) {
      bas__module_to_call.SetText(upper);
      bas__module_to_call.SetSelStart(caret);
    }
  };
  for (forms::CommandButton* b : {&com_delivered_data, &com_delivered_data_alt})
    b->Click += [this] { OpenDataForm(true); };
  for (forms::CommandButton* b : {&com_returned_data, &com_returned_data_alt})
    b->Click += [this] { OpenDataForm(false); };
  LoadEvent += [this] {
    if (Tag.empty()) return;
    const bool full = appservices::gVsCommandButtonsMtab == "Y";
    // The window is as tall with either row.
    SetClientSize(appservices::kClientWidth, appservices::kClientHeight + appservices::kButtonRow);
    for (forms::Panel3D* p : {&pan_comm_1, &pan_comm_2})
      p->Move(60, appservices::kClientHeight, appservices::kClientWidth - 120, appservices::kButtonRow - 60);
    pan_comm.SetVisible(false);
    pan_comm_2.ZOrder(full ? forms::vbBringToFront : forms::vbSendToBack);
    pan_comm_1.ZOrder(full ? forms::vbSendToBack : forms::vbBringToFront);
    pan_comm_2.SetVisible(full);
    pan_comm_1.SetVisible(!full);
    com_delivered_data.TabStop = com_returned_data.TabStop = !full;
    com_delivered_data_alt.TabStop = com_returned_data_alt.TabStop = full;
    DataButtons(false);
    // The module finder stays out of reach: its button is hidden. There is
    // no Guide Me either.
    Func(1).SetVisible(false);
    com_guide.SetVisible(false);
    bas__module_to_call.SetText("");
    Set("DATA", "tmp", "module_name", appservices::gVsCurrModule);
    Set("DATA", "tmp", "build_block", appservices::gVsCurrBuildBlock);
    const std::string& opener = appservices::gVsOpenerName;
    const bool details = opener.rfind("DM_DETAILS/", 0) == 0, navigator = opener.rfind("NAVIGATOR/", 0) == 0;
    if (details || navigator) {
      const std::string part = appservices::OpenerKey(opener);
      if (navigator || !platform::Trim(part).empty()) Set("DATA", kExtsub, "module_to_call", part);
    }
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
  };
}

void ConnectionForm::DataButtons(bool on) {
  const bool full = appservices::gVsCommandButtonsMtab == "Y";
  com_delivered_data.SetEnabled(on && !full);
  com_returned_data.SetEnabled(on && !full);
  com_delivered_data_alt.SetEnabled(on && full);
  com_returned_data_alt.SetEnabled(on && full);
}

void ConnectionForm::ScreenToData() {
  try {
    Set("DATA", kExtsub, "module_to_call", bas__module_to_call.Text());
    Set("DATA", kExtsub, "comment_text", bas__comment_text.Text());
    Set("DATA", kGeneral, "build_block", SR01_build_block.Text());
    Set("DATA", kGeneral, "description", SR01_description.Text());
  } catch (...) {
  }
}

void ConnectionForm::DataToScreen() {
  auto each = [](const std::function<void()>& step) {
    try {
      step();
    } catch (...) {
    }
  };
  each([&] { bas__module_to_call.SetText(Get("DATA", kExtsub, "module_to_call")); });
  each([&] { bas__comment_text.SetText(Get("DATA", kExtsub, "comment_text")); });
  each([&] { SR01_build_block.SetText(Get("DATA", kGeneral, "build_block")); });
  each([&] { SR01_description.SetText(Get("DATA", kGeneral, "description")); });
}

int ConnectionForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return conma_mc_GetRecord(read_mode, N(), related);
}

void ConnectionForm::OpenFinder(int n) {
  if (n == 1) find::prpfi_ss_OpenForm("conma_mB", N(), Caption, this);
}

bool ConnectionForm::KeyRefused(const std::string& message, int icon, bool beep) {
  if (beep) forms::Beep();
  forms::MsgBox(message, icon, design::gVsAppTitle);
  try {
    bas__module_to_call.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
  appservices::gVsEnterFromField = "N";
  return false;
}

void ConnectionForm::EditAttributes() {
  using appservices::gVsEnterFromField;
  const std::string module = appservices::gVsCurrModule;
  if (Get("DATA", "tmp", "build_block") == "S_TAB") {
    if (appservices::CallDataProcedure("conma_mo_ReadGeneral", [&] { return conma_mo_ReadGeneral(N()); }) != 0) {
      try {
        bas__module_to_call.SetFocus();
      } catch (const forms::RuntimeError&) {
      }
      return;
    }
    if (design::gVsIoStatus == appservices::kIoNotFound) {
      KeyRefused("Design Module " + module + ".\n\nCan not find the Module in the database.\nCheck the Design.",
                 forms::vbExclamation, false);
      return;
    }
    if (platform::Trim(Get("DATA", kGeneral, "pc_modal")) == "Y") {
      KeyRefused("Design Module " + module + ".\n\nA Modal STAB Design Module can not have any connections.",
                 forms::vbExclamation);
      return;
    }
  }
  CallGetRecord("READ_MATCH", "");
  // Not found, or a read that failed (and has told so): the key stays.
  if (design::gVsIoStatus != appservices::kIoSuccess) {
    KeyRefused("Connection not found. New connections can be defined in the Project and Design Manager",
               forms::vbInformation);
    return;
  }
  const std::string block = Get("DATA", kGeneral, "build_block");
  if (block != "M_TAB" && block != "S_TAB" && block != "M_CHA" && block != "M_KEY") {
    KeyRefused("Module " + Get("DATA", kExtsub, "module_to_call") + ".\n\nThis Module is a " + block +
                   " building block and is only used in the VT version of PRAVIK.",
               forms::vbExclamation);
    return;
  }
  TemplateForm::EditAttributes();
}

void ConnectionForm::OpenDataForm(bool delivered) {
  ScreenToData();
  if (delivered)
    dtdma_bs_OpenForm("conma_mB", N(), Caption, this);
  else
    dtrma_bs_OpenForm("conma_mB", N(), Caption, this);
}

std::vector<BufferKey> ConnectionForm::MaintainedColumns() const {
  return {{kExtsub, "module_to_call"}, {kExtsub, "comment_text"}, {kGeneral, "build_block"}, {kGeneral, "description"}};
}

std::vector<BufferKey> ConnectionForm::SaveCopyColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : kExtsubColumns) out.emplace_back(kExtsub, c);
  for (const char* c : kGeneralColumns) out.emplace_back(kGeneral, c);
  return out;
}

std::vector<BufferKey> ConnectionForm::ChangedByOtherColumns() const {
  std::vector<BufferKey> out;
  for (const char* c : kExtsubColumns) out.emplace_back(kExtsub, c);
  return out;
}

void ConnectionForm::ClearData() {
  for (const char* c : kExtsubColumns) Set("DATA", kExtsub, c, "");
  for (const char* c : kGeneralColumns) Set("DATA", kGeneral, c, "");
  DataToScreen();
}

void ConnectionForm::SetDefaults() {
  Set("DATA", kExtsub, "after_update", "0");
  Set("DATA", kExtsub, "latest_update", appservices::TodayYymmdd());
  Set("VALID", kExtsub, "after_update", "Y");
  Set("VALID", kExtsub, "latest_update", "Y");
  DataToScreen();
}

void ConnectionForm::KeepKey() { Set("SAVE", kExtsub, "module_to_call", bas__module_to_call.Text()); }

void ConnectionForm::RestoreKey() { bas__module_to_call.SetText(Get("SAVE", kExtsub, "module_to_call")); }

bool ConnectionForm::SaveChecks(const std::string& mode) {
  deleting_ = false;
  return mode == "UPDATE";
}

int ConnectionForm::SaveRecordData(const std::string& mode) { return conma_mc_SaveRecord(mode, N()); }

int ConnectionForm::DeleteRecordData() { return conma_mc_DeleteRecord(N()); }

bool ConnectionForm::DeleteAllowed() {
  deleting_ = true;
  const int rc = appservices::CallDataProcedure("ChkChilds", [&] { return conma_mc_ChkChilds(N()); });
  // Only a check that ran and found nothing lets the connection go.
  const bool allowed = rc == 0 && design::gVsIoStatus == appservices::kIoNotFound;
  if (!allowed) deleting_ = false;
  return allowed;
}

void ConnectionForm::RefreshManager() {
  // The manager's branch changes only when a connection goes.
  if (deleting_) project_manager::design_tviews().RefreshDMDetail("CONNECTIONS");
  deleting_ = false;
}

}  // namespace connections
