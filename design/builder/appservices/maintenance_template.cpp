#include "design/builder/appservices/maintenance_template.h"

#include <cmath>
#include <map>
#include <tuple>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/pending_command.h"
#include "design/builder/appservices/session.h"
#include "design/common/text_services.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/grid.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace appservices {

namespace forms = platform::forms;

std::string gVsOpeningForm = "N";
std::string gVsOpenerName;

std::string OpenerKey(const std::string& opener) {
  const auto p = opener.find('/');
  if (p == std::string::npos) return "";
  const auto q = opener.find('/', p + 1);
  return platform::ToUpperAscii(opener.substr(p + 1, q == std::string::npos ? std::string::npos : q - p - 1));
}
int gViOpenerIndx = 0;
int gViNewIndx = 0;
std::string gVsOpenerCaption;
forms::Form* gVoOpenerForm = nullptr;
std::string gVsFirstActivate = "N";
std::string gVsCurrField;
std::string gVsFocusFieldValue;
std::string& gVsFieldValueAtFocus = gVsFocusFieldValue;
std::string gVsEnterFromField = "N";
std::string& gVsAttrEntryByField = gVsEnterFromField;
std::string& gVsEditFromField = gVsEnterFromField;
std::string& gVsFocusFromField = gVsEnterFromField;
std::string& gVsAttrFieldFocus = gVsEnterFromField;
std::string& gVsFieldEntryValue = gVsFocusFieldValue;
std::string& gVsFocusValue = gVsFocusFieldValue;
std::string& gVsFieldOldText = gVsFocusFieldValue;

std::string& gVsFocusText = gVsFocusFieldValue;
std::string& gVsAttrByFocus = gVsEnterFromField;
std::string& gVsAttrFromField = gVsEnterFromField;

std::string gVsButtonAction;
std::string gVsFuncEnabled1 = "N", gVsFuncEnabled2 = "N", gVsFuncEnabled3 = "N", gVsFuncEnabled4 = "N",
            gVsFuncEnabled5 = "N", gVsFuncEnabled6 = "N", gVsFuncEnabled7 = "N", gVsFuncEnabled8 = "N";
std::string gVsFindOk = "N";
std::string gVsFindReturned = "N";
std::string gVsFindClosed = "N";
std::string& gVsFindJustClosed = gVsFindClosed;
std::string gVsCloseClicked = "N";
std::string gVsReadIntoCurr = "N";

std::string& FuncEnabled(int n) {
  static std::string* const flags[] = {&gVsFuncEnabled1, &gVsFuncEnabled2, &gVsFuncEnabled3, &gVsFuncEnabled4,
                                       &gVsFuncEnabled5, &gVsFuncEnabled6, &gVsFuncEnabled7, &gVsFuncEnabled8};
  return *flags[(n < 1 || n > 8) ? 0 : n - 1];
}

namespace {

std::map<std::string, FindCaller>& FindCallers() {
  static std::map<std::string, FindCaller> callers;
  return callers;
}

}  // namespace

void RegisterFindCaller(const std::string& caller_name, FindCaller procedures) {
  FindCallers()[caller_name] = std::move(procedures);
}

const FindCaller* FindCallerOf(const std::string& caller_name) {
  auto it = FindCallers().find(caller_name);
  return it == FindCallers().end() ? nullptr : &it->second;
}

namespace {

constexpr int kRightButton = 2;

std::string ControlValue(forms::Control& c) {
  if (auto* t = dynamic_cast<forms::TextBox*>(&c)) return t->Text();
  if (auto* t = dynamic_cast<forms::ComboBox*>(&c)) return t->Text();
  if (auto* b = dynamic_cast<forms::CheckBox*>(&c)) return b->Value() == 1 ? "True" : "False";
  if (auto* o = dynamic_cast<forms::OptionButton*>(&c)) return o->Value() ? "True" : "False";
  if (auto* g = dynamic_cast<forms::Grid*>(&c)) return g->Text();
  return "";
}

// Whether `c` is a control of a loaded window: the remembered field may
// belong to a window that has gone since.
bool OfLoadedWindow(const forms::Control* c) {
  for (const forms::Form* f : forms::Forms())
    for (const forms::Control* own : f->Controls())
      if (own == c) return true;
  return false;
}

// A value as ControlValue gives it back into the control: the text of a
// text or combo box, the state of a check box.
void SetControlValue(forms::Control& c, const std::string& value) {
  if (auto* t = dynamic_cast<forms::TextBox*>(&c)) t->SetText(value);
  if (auto* t = dynamic_cast<forms::ComboBox*>(&c)) t->SetText(value);
  if (auto* b = dynamic_cast<forms::CheckBox*>(&c)) b->SetValue(value == "True" ? forms::vbChecked : forms::vbUnchecked);
}

}  // namespace

int CallDataProcedure(const std::string& name, const std::function<int()>& call, const std::string& stop,
                      DataCallRule rule) {
  if (rule.hourglass) forms::Screen().SetMousePointer(forms::vbHourglass);
  int result = 0;
  if (gVsMiddleware == "ODBC") {
    result = call();
  } else if (gVsMiddleware != "OTHER" || !rule.other_succeeds) {
    result = -1;
  }
  if (rule.hourglass) forms::Screen().SetMousePointer(forms::vbDefault);
  if (result != 0) {
    forms::MsgBox("Call to " + name + " failed" + stop + "\r\n" + WOLK_SrvErrorText(), forms::vbExclamation,
                  design::gVsAppTitle);
    design::gVsIoStatus = "UNEXP_ERROR";
  }
  return result;
}

// ---- support module -----------------------------------------------------------

MaintenanceSupport::MaintenanceSupport(std::string form_name, std::vector<BufferKeySpec> keys, Factory make)
    : form_name_(std::move(form_name)), keys_(std::move(keys)), make_(std::move(make)) {}

void MaintenanceSupport::OpenForm(const std::string& caller_name, int caller_index,
                                  const std::string& caller_caption, forms::Form* caller_form) {
  if (before_open_ && !before_open_()) return;
  gVsOpeningForm = "Y";
  int grow = 1, slot = 0;
  bool any_in_use = false;
  for (const auto& s : mVtFormState) any_in_use = any_in_use || s.InUse;
  if (any_in_use && ShownModal()) return;  // the one instance is open
  if (any_in_use) {
    grow = 0;
    slot = -1;
    for (std::size_t i = 0; i < mVtFormState.size() && slot < 0; ++i)
      if (!mVtFormState[i].InUse) slot = static_cast<int>(i);
    if (slot < 0) grow = 1, slot = static_cast<int>(mVtFormState.size());
  }
  try {
    ShowForm(grow, slot, caller_name, caller_index, caller_caption, caller_form);
  } catch (...) {
    gVsOpeningForm = "N";
    throw;
  }
  gVsOpeningForm = "N";
}

void MaintenanceSupport::ShowForm(int grow, int slot, const std::string& caller_name, int caller_index,
                                  const std::string& caller_caption, forms::Form* caller_form) {
  PrepareSlot(grow, slot, caller_name, caller_index);
  gVsOpenerName = caller_name;
  gViOpenerIndx = caller_index;
  gViNewIndx = slot;
  gVsOpenerCaption = caller_caption;
  gVoOpenerForm = caller_form;
  auto& form = mVoForms[static_cast<std::size_t>(slot)];
  if (!form) form = make_();
  form->Show(ShownModal() ? forms::vbModal : forms::vbModeless);
}

void MaintenanceSupport::PrepareSlot(int grow, int slot, const std::string& caller_name, int caller_index) {
  const auto size = static_cast<std::size_t>(slot) + 1;
  if (grow == 1 && slot == 0) {
    // Created anew: the windows of closed instances go, unless one is
    // still on screen (never, as no slot is in use).
    mVoForms.clear();
    mVtFormState.clear();
    mVoLastFocus.clear();
    mVtBuffers.clear();
  }
  if (grow == 1) {
    mVoForms.resize(size);
    mVtFormState.resize(size);
    mVoLastFocus.resize(size, nullptr);
    mVtBuffers.resize(size);
  }
  FormInstanceState& state = mVtFormState.at(static_cast<std::size_t>(slot));
  if (!slot_keeps_state_) {
    state = FormInstanceState{};
  } else if (grow == 1) {
    state = FormInstanceState{};
    state.FormMode.clear();
    state.FocusArea.clear();
  }
  state.Minimised = 0;
  state.InUse = true;
  state.CallerName = caller_name;
  state.CallerIndex = caller_index;
  RecordBuffers& b = mVtBuffers[static_cast<std::size_t>(slot)];
  std::vector<BufferKey> data, save, curr, valid;
  for (const auto& k : keys_) {
    if (k.buffers.find('D') != std::string::npos) data.emplace_back(k.table, k.column);
    if (k.buffers.find('S') != std::string::npos) save.emplace_back(k.table, k.column);
    if (k.buffers.find('C') != std::string::npos) curr.emplace_back(k.table, k.column);
    if (k.buffers.find('V') != std::string::npos) valid.emplace_back(k.table, k.column);
  }
  b.data = BuildRecordBuffer(data);
  b.save = BuildRecordBuffer(save);
  b.curr = BuildRecordBuffer(curr);
  b.valid = BuildRecordBuffer(valid);
}

int MaintenanceSupport::AddDataSlot(const std::vector<BufferKey>& keys) {
  const std::size_t slot = mVoForms.empty() ? 1 : mVoForms.size();
  if (mVoForms.empty()) mVtBuffers.clear();
  if (mVtBuffers.size() < slot + 1) mVtBuffers.resize(slot + 1);
  // Only DATA: nothing can be read from or written to the other buffers.
  mVtBuffers[slot] = RecordBuffers{};
  mVtBuffers[slot].data = BuildRecordBuffer(keys);
  return static_cast<int>(slot);
}

std::string MaintenanceSupport::GetBufferValue(const std::string& buffer, const std::string& table,
                                               const std::string& column, int n) {
  if (n < 0 || n >= static_cast<int>(mVtBuffers.size())) return kBufferAbsent;
  return mVtBuffers[static_cast<std::size_t>(n)].Get(buffer, table, column);
}

std::string MaintenanceSupport::SetBufferValue(const std::string& buffer, const std::string& table,
                                               const std::string& column, int n, const std::string& value) {
  if (n < 0 || n >= static_cast<int>(mVtBuffers.size())) return "N";
  return mVtBuffers[static_cast<std::size_t>(n)].Set(buffer, table, column, value);
}

std::vector<TemplateForm*> MaintenanceSupport::OpenWindows() const {
  std::vector<TemplateForm*> out;
  for (std::size_t i = 0; i < mVoForms.size(); ++i)
    if (mVoForms[i] && i < mVtFormState.size() && mVtFormState[i].InUse && mVoForms[i]->Loaded())
      out.push_back(mVoForms[i].get());
  return out;
}

void MaintenanceSupport::Reset() {
  mVoForms.clear();
  mVtFormState.clear();
  mVoLastFocus.clear();
  mVtBuffers.clear();
}

// ---- the window -----------------------------------------------------------------

TemplateForm::TemplateForm(std::string name, std::string caption, MaintenanceSupport& support,
                           const std::string& command_row)
    : MaintenanceForm(std::move(name), std::move(caption), 0, !support.ShownModal()),
      pan_comm(this, command_row),
      support_(support) {
  KeyPreview = true;
  MaxButton = true;
  com_default.Default = true;
  com_escape.Cancel = true;
  com_helpF1.Caption = "He&lp";
  // The hidden buttons that the keys and the main window press.
  com_escape.Caption = "ESC";
  com_default.Caption = "DEF";
  com_show_calling_form.Caption = "CF";
  com_delete.Caption = "Dele&te";
  com_save.Caption = "Save";
  com_close.Caption = "&Close";
  com_guide.Caption = "Guide Me";
  attr_frame.Caption = "Attributes";
  key_frame.Move(60, 0, kClientWidth - 120, 720);
  attr_frame.Move(60, 780, kClientWidth - 120, 2400);
  com_guide.SetContainer(&key_frame);
  com_guide.Move(5700, 240, 1200, 330);
  pan_browse.Move(60, 3240, 1800, 420);
  // Beyond the visible area: its buttons serve the keyboard and the menus.
  picture_hide_buttons.Move(kClientWidth + 60, 3240, 600, 420);
  int left = 60;
  // The record navigation buttons show pictures, with the popup menu's
  // words for them as tips.
  const std::tuple<forms::CommandButton*, const char*, const char*> browse_buttons[] = {
      {&com_first, "nav_first", "First Record"},
      {&com_prev, "nav_prev", "Previous Record"},
      {&com_next, "nav_next", "Next Record"},
      {&com_last, "nav_last", "Last Record"}};
  for (auto [b, picture, tip] : browse_buttons) {
    b->Move(left, 30, 420, 360);
    b->Picture = forms::LoadPicture(picture);
    b->ToolTipText = tip;
    left += 440;
  }
  left = 60;
  for (forms::CommandButton* b : {&com_save, &com_delete, &com_close, &com_helpF1}) {
    b->Move(left, 45, 1140, 330);
    left += 1200;
  }
  for (forms::Control* c : {static_cast<forms::Control*>(&com_attributes), static_cast<forms::Control*>(&com_undo),
                            static_cast<forms::Control*>(&com_help), static_cast<forms::Control*>(&com_extattr),
                            static_cast<forms::Control*>(&com_default), static_cast<forms::Control*>(&com_escape),
                            static_cast<forms::Control*>(&com_show_calling_form)}) {
    c->SetContainer(&picture_hide_buttons);
    c->TabStop = false;
  }
  for (int i = 1; i <= 8; ++i) {
    Numbered("com_ext_", i).SetContainer(&picture_hide_buttons);
    Numbered("com_ext_", i).TabStop = false;
    Func(i).Click += [this, i] { FunctionButton(i); };
    if (i == 1) Func(i).MouseDown += [this](int, int, forms::Twips, forms::Twips) { SkipCheck(); };
  }
  for (forms::CommandButton* b : {&com_first, &com_prev, &com_next, &com_last}) {
    b->SetContainer(&pan_browse);
    b->MouseDown += [this](int, int, forms::Twips, forms::Twips) { SkipCheck(); };
  }
  com_first.Click += [this] { gVsButtonAction = "FIRST", BrowseRecord(); };
  com_prev.Click += [this] { gVsButtonAction = "PREV", BrowseRecord(); };
  com_next.Click += [this] { gVsButtonAction = "NEXT", BrowseRecord(); };
  com_last.Click += [this] { gVsButtonAction = "LAST", BrowseRecord(); };
  for (forms::CommandButton* b : {&com_helpF1, &com_delete, &com_save, &com_close}) b->SetContainer(&pan_comm);
  com_save.Click += [this] { Save(); };
  com_delete.Click += [this] { Delete(); };
  com_undo.Click += [this] {
    SkipCheck();
    UndoRecord();
  };
  com_close.MouseDown += [this](int, int, forms::Twips, forms::Twips) { SkipCheck(); };
  com_escape.Click += [this] { CloseClicked(); };
  com_default.Click += [this] { Default(); };
  com_attributes.Click += [this] { EditAttributes(); };
  com_helpF1.MouseDown += [this](int, int, forms::Twips, forms::Twips) { SkipCheck(); };
  com_helpF1.Click += [this] { Help(); };
  com_help.Click += [] { WOLK_ShowFieldHelp(); };
  com_show_calling_form.Click += [this] {
    try {
      ZOrder();
    } catch (const forms::RuntimeError&) {
    }
  };
  // Any button on the Guide Me panel shows the guide.
  com_guide.MouseDown += [this](int, int, forms::Twips, forms::Twips) { Guide(); };
  MouseDown += [this](int button, int, forms::Twips, forms::Twips) { RightPress(button); };
  PopupOnRightPress(key_frame);
  PopupOnRightPress(attr_frame);
  auto moved = [this](int, int, forms::Twips, forms::Twips) { MovedOverStatus(); };
  MouseMove += moved;
  key_frame.MouseMove += moved;
  attr_frame.MouseMove += moved;

  LoadEvent += [this] { OnLoad(); };
  Activate += [this] { OnActivate(); };
  Resize += [this] { OnResize(); };
  QueryUnload += [this](bool& cancel, int mode) { OnQueryUnload(cancel, mode); };
  UnloadEvent += [this](bool&) { OnUnload(); };
  KeyDown += [this](int& key, int shift) { OnKeyDown(key, shift); };
}

void PlaceFields(const std::vector<PlacedField>& fields) {
  for (const PlacedField& p : fields) {
    p.label->SetContainer(p.area);
    p.label->Caption = p.caption;
    p.label->Move(p.left, p.top + p.height / 2 - 120, p.label_width, 240);
    p.box->Move(p.left + p.label_width + 30, p.top, p.width, p.height);
  }
}

forms::CommandButton& TemplateForm::Func(int n) { return Numbered("com_func_", n); }

int TemplateForm::N() const {
  try {
    return std::stoi(Tag);
  } catch (...) {
    return 0;
  }
}

void TemplateForm::CloseClicked() {
  gVsCloseClicked = "Y";
  Unload(forms::vbFormCode);
}

void TemplateForm::OnLoad() {
  const int n = gViNewIndx;
  // Browse buttons and the row of command buttons by the builder options.
  const bool browse = gVsRecordBrowseMtab == "Y";
  pan_browse.ZOrder(browse ? forms::vbBringToFront : forms::vbSendToBack);
  pan_browse.SetVisible(browse);
  for (forms::CommandButton* b : {&com_first, &com_prev, &com_next, &com_last}) b->TabStop = browse;
  // The row of command buttons lies below the client area unless the
  // option shows it.
  // The utility's modal forms always show their row of command buttons.
  const bool buttons = gVsCommandButtonsMtab == "Y" || support_.Modal();
  for (forms::CommandButton* b : {&com_close, &com_save, &com_delete}) b->TabStop = buttons;
  // Loaded without the support module: a regular instance instead.
  if (OpenedInPlaceOfLoadedAlone()) return;
  Tag = std::to_string(n);
  const SizeMarkers* markers = support_.Modal() ? nullptr : Markers();
  if (markers) {
    // With the row of command buttons the window opens taller by the row:
    // the markers move down by the difference of the two heights.
    if (buttons && markers->wh_alt) {
      const forms::Twips taller = markers->wh_alt->Top - markers->wh->Top;
      markers->tl->Top += taller;
      markers->tl_called->Top += taller;
      markers->wh->Top = markers->wh_alt->Top;
    }
    Width = markers->wh->Width + (Width - ScaleWidth());
    Height = markers->wh->Top + (Height - ScaleHeight());
    Left = markers->tl->Left;
    Top = markers->tl->Top - markers->wh->Top;
    LayOutClientArea(buttons);
  } else {
    SetClientSize(kClientWidth, kClientHeight + (buttons ? kButtonRow : 0));
    pan_comm.Move(60, kClientHeight, kClientWidth - 120, kButtonRow - 60);
    Left = 0;
    Top = 0;
  }
  if (support_.Modal()) {
    Caption = OwnCaption();
    Left = (forms::Screen().Width - Width) / 2;
    Top = (forms::Screen().Height - Height) / 2;
  } else if (gVsOpenerCaption.rfind("WOLK_TOP_MENU", 0) != 0 && !gVsOpenerCaption.empty()) {
    // A calling window's caption ("WOLK_TOP_MENU", "WOLK_TOP_MENU_TAB" and
    // "WOLK_TOP_MENU_VIEW" are context words instead).
    Caption = gVsOpenerCaption + ", (Maintain)";
    if (gVoOpenerForm && markers) {
      Left = gVoOpenerForm->Left + markers->tl_called->Left;
      Top = gVoOpenerForm->Top + (markers->tl_called->Top - markers->wh->Top);
    } else if (gVoOpenerForm) {
      Left = gVoOpenerForm->Left + 240;
      Top = gVoOpenerForm->Top + 240;
    }
  } else {
    std::string number = std::to_string(n + 1);
    Caption = OwnCaption() + "[ " + number + "]" + CaptionSuffix();
    if (n > 0) {
      // One step is the title bar and one border, in whole twips (halves to
      // the even twip).
      const auto s = static_cast<forms::Twips>(
          std::nearbyint(static_cast<double>(Height - ScaleHeight()) - (Width - ScaleWidth()) / 2.0));
      Left += s * n;
      Top += s * n;
    }
  }
  support_.mVoLastFocus.at(static_cast<std::size_t>(n)) = nullptr;
  for (auto [button, placeholder] : std::initializer_list<std::pair<forms::CommandButton*, const char*>>{
           {&com_first, "FR"}, {&com_prev, "PR"}, {&com_next, "NR"}, {&com_last, "LR"}, {&com_save, "SR"},
           {&com_delete, "DR"}, {&com_attributes, "AT"}, {&com_extattr, "EA"}, {&com_close, "CL"},
           {&com_undo, "UR"}, {&com_help, "FH"}})
    if (button->Caption == placeholder) button->Caption.clear();
  // The icon of the builder's maintenance windows.
  Icon = forms::LoadPicture("img_min_des");
  gVoOpenerForm = nullptr;
  FormInstanceState& state = State();
  state.FuncMode[1] = "";
  for (int i = 2; i <= 8; ++i) state.FuncMode[static_cast<std::size_t>(i)] = "UNDEF";
  Func(1).SetVisible(true);
  for (int i = 2; i <= 8; ++i) Func(i).SetVisible(false);
}

void TemplateForm::OpenInPlaceOfLoadedAlone() { support_.OpenForm("", 0, LoadedAloneContext(), this); }

std::string TemplateForm::CaptionSuffix() const { return " [" + gVsCurrModule + "] "; }

void TemplateForm::RestoreCurrentObject() {
  // A window of a design module's part brings its module back; the
  // dictionary windows carry none.
  const std::string module = Get("DATA", "tmp", "module_name");
  if (module != kBufferAbsent) gVsCurrModule = module;
  const std::string block = Get("DATA", "tmp", "build_block");
  if (block != kBufferAbsent) gVsCurrBuildBlock = block;
}

void TemplateForm::OnActivate() {
  // A modal form (the utility's) leaves the current design object alone.
  if (!support_.ShownModal()) RestoreCurrentObject();
  if (ActivateSetsToolbar()) WOLK_SetToolbarImages();
  const bool later = gVsFirstActivate != "Y";
  if (later) {
    ActivateSteps(later);
    return;
  }
  gVsFirstActivate = "N";
  if (platform::forms::Control* field = FirstFocusField()) gVoFocusField = field;
  // The field that the first activation focuses takes the focus as the
  // activation ends: its entry marks its leaving check due after the
  // activation's own flags, so a command given next waits for that check.
  gVsFieldCheck = "N";
  const unsigned events_before = focus_events_;
  if (!platform::Trim(KeyText()).empty()) {
    EditAttributes();
  } else {
    ClearData();
    SetDefaults();
    KeyPos();
  }
  const bool entered = focus_events_ != events_before;
  const std::string entry_check = gVsFieldCheck;
  const unsigned events_after = focus_events_;
  ActivateSteps(later);
  // A field focused by the activation steps themselves keeps what its own
  // entry set.
  if (entered && focus_events_ == events_after) gVsFieldCheck = entry_check;
}

void TemplateForm::ActivateSteps(bool later) {
  gVsFindOk = "Y";
  gVsFieldCheck = "N";
  gVsSkipFieldCheck = later && LaterActivationSkipsCheck() ? "Y" : "N";
  gVsPendingCommand.clear();
  Activated();
  WOLK_DisablePopupMenus();
  WOLK_DisableRecordMenu();
  WOLK_DisableNavImages();
  WOLK_EnableRecordMenu();
  SetMenus();
  if (WindowState() != forms::vbMinimized) {
    ShowStatus();
    if (gVsFindReturned == "Y") {
      if (!State().LookupTable.empty()) {
        BeforeRelatedRead();
        ReadRelatedAfterFind(State().LookupTable);
        RelatedRowRead(State().LookupTable);
      } else if (State().FormMode == "SHOW") {
        EditAttributes();
      }
    }
  }
  gVsFindReturned = "N";
}

void TemplateForm::BackFromFinder() {
  SetEnabled(true);
  try {
    SetFocus();
  } catch (const forms::RuntimeError&) {
  }
  DataToScreen();
}

void TemplateForm::ShowStatus() {
  if (design::StatusBarInfo() != State().StatusText) {
    WOLK_ResetStatusBar("ALL");
    design::SetStatusBarInfo(State().StatusText);
  }
}

// The caption alone, without resetting the status bar: what the area
// commands show as they move the instance between its areas.
void TemplateForm::PutStatus() {
  if (design::StatusBarInfo() != State().StatusText) design::SetStatusBarInfo(State().StatusText);
}

void TemplateForm::RestoreStatusText(const std::string& mode) {
  if (!Loaded() || Tag.empty()) return;
  ShowStatusText(mode, N());
}

void TemplateForm::ShowStatusText(const std::string& scope, int n) {
  if (scope != "all" || n < 0 || static_cast<std::size_t>(n) >= support_.mVtFormState.size()) return;
  const std::string& text = support_.State(n).StatusText;
  if (design::StatusBarInfo() != text) {
    WOLK_ResetStatusBar("ALL");
    design::SetStatusBarInfo(text);
  }
}

void TemplateForm::OnResize() {
  if (Tag.empty() || !Loaded()) return;
  FormInstanceState& state = State();
  const int ws = WindowState();
  if (ws == forms::vbMinimized) {
    if (state.Minimised == 1) return;
    // A dialog may always be minimised: the window that opened it waits.
    if (Caption.find(", (Maintain") != std::string::npos && !support_.Dialog()) {  // ", (Maintain)", ", (Maintain MTAB)"
      SetWindowState(forms::vbNormal);
      forms::MsgBox("Minimizing is only supported when the window is activated from the menu or a navigator.",
                    forms::vbInformation, design::gVsAppTitle);
      return;
    }
    SkipCheck();
    state.Minimised = 1;
  } else if (ws == forms::vbMaximized) {
    if (!StaysMaximised()) SetWindowState(forms::vbNormal);
  } else if (state.Minimised == 1) {
    state.Minimised = 0;
  }
}

void TemplateForm::OnQueryUnload(bool& cancel, int mode) {
  if (Tag.empty()) return;
  if (State().FocusArea == "FLD") {
    ScreenToData();
    if (ChkChanged()) {
      const int answer = forms::MsgBox("Form: " + Caption + ".\n\nClose without saving your changes?",
                                       forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle);
      if (answer != forms::vbYes) {
        cancel = true;
        if (mode == forms::vbFormCode && gVsCloseClicked == "Y") {
          FocusBack();
        } else if (mode == forms::vbFormMDIForm && Enabled()) {
          try {
            SetFocus();
          } catch (const forms::RuntimeError&) {
          }
        }
      }
    }
  }
  gVsCloseClicked = "N";
}

void TemplateForm::KeepAppClosingFlag(std::string& app_closing, std::function<void()> return_to_caller) {
  QueryUnload += [this, &app_closing](bool& cancel, int mode) {
    if (Tag.empty()) return;
    app_closing = !cancel && (mode == forms::vbAppWindows || mode == forms::vbAppTaskManager ||
                              mode == forms::vbFormMDIForm)
                      ? "Y"
                      : "N";
  };
  UnloadEvent += [this, &app_closing, return_to_caller = std::move(return_to_caller)](bool&) {
    if (Tag.empty() || app_closing == "Y") return;
    return_to_caller();
  };
}

void TemplateForm::OnUnload() {
  // A window discarded at its load has no instance: the checks and command
  // pending belong to the instance opened in its place.
  if (Tag.empty()) return;
  gVsFieldCheck = "N";
  gVsSkipFieldCheck = "N";
  gVsPendingCommand.clear();
  ScreenToData();
  State().InUse = false;
  support_.mVoLastFocus.at(static_cast<std::size_t>(N())) = nullptr;
  WOLK_DisablePopupMenus();
  WOLK_DisableRecordMenu();
  WOLK_DisableNavImages();
}

void TemplateForm::OnKeyDown(int& key, int shift) {
  if (key == forms::vbKeyF1) {
    // The key goes on: the run time's F1 help opens the topic chosen.
    glo_showHelpTopic(forms::ActiveControl() == &com_helpF1 || HelpTopicAnywhere() ? HelpTopic()
                                                                                    : HelpTopic() + "xxx");
    return;
  }
  forms::App().HelpFile.clear();
  if (key == 71 && (shift & forms::vbAltMask)) Guide();
}

void TemplateForm::KeyPos() {
  com_attributes.SetEnabled(true);
  com_save.SetEnabled(false);
  com_undo.SetEnabled(false);
  com_extattr.SetEnabled(false);
  com_delete.SetEnabled(true);
  FormInstanceState& state = State();
  state.StatusText = kStatusKeyArea;
  PutStatus();
  state.FocusArea = "KEY";
  state.FormMode = "SHOW";
  KeyAreaEntered();
  SetMenus();
  try {
    KeyField().SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

void TemplateForm::EditAttributes() {
  CallGetRecord("READ_MATCH", "");
  FormInstanceState& state = State();
  if (design::gVsIoStatus != kIoSuccess) {
    if (!AcceptNew()) {
      gVsEnterFromField = "N";
      return;
    }
    state.FormMode = "INSERT";
    KeepKey();
    ClearData();
    NewRecordCleared();
    SetDefaults();
    RestoreKey();
  } else {
    if (!AcceptExisting()) return;
    state.FormMode = "UPDATE";
  }
  if (!ReadyForAttributes()) {
    state.FormMode = "SHOW";
    gVsEnterFromField = "N";
    return;
  }
  for (const auto& [table, column] : SaveCopyColumns()) Set("SAVE", table, column, Get("DATA", table, column));
  com_attributes.SetEnabled(false);
  com_save.SetEnabled(true);
  com_undo.SetEnabled(true);
  com_extattr.SetEnabled(true);
  state.FocusArea = "FLD";
  if (state.FormMode == "INSERT") {
    MarkNewRecord();
    com_delete.SetEnabled(false);
    state.StatusText = kStatusInsert;
  } else {
    com_delete.SetEnabled(true);
    state.StatusText = kStatusUpdate;
  }
  AttributesEntered();
  SetMenus();
  PutStatus();
  if (!(gVsEnterFromField == "Y" && StaysInEnteredField(state.FormMode))) {
    try {
      FirstAttrField().SetFocus();
    } catch (const forms::RuntimeError&) {
    }
  }
  gVsEnterFromField = "N";
}

bool TemplateForm::ChkLeaveAttributes() {
  ScreenToData();
  if (!ChkChanged()) return false;
  if (forms::MsgBox("Do you want to leave Attributes without saving current record?",
                    forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) == forms::vbYes)
    return false;
  FocusBack();
  return true;
}

bool TemplateForm::ChkChanged() {
  for (const auto& [table, column] : MaintainedColumns())
    if (Get("DATA", table, column) != Get("SAVE", table, column)) return true;
  return false;
}

void TemplateForm::UndoRecord() {
  const std::vector<BufferKey> kept = UndoKeeps();
  if (!kept.empty()) ScreenToData();
  for (const BufferKey& key : MaintainedColumns())
    if (std::find(kept.begin(), kept.end(), key) == kept.end()) Set("DATA", key.first, key.second, Get("SAVE", key.first, key.second));
  DataToScreen();
  RecordRestored();
  forms::Control* last = support_.mVoLastFocus.at(static_cast<std::size_t>(N()));
  if (gVoFocusField && last &&
      (UndoFocusByShownValue() ? OfLoadedWindow(gVoFocusField) && ControlValue(*last) == ControlValue(*gVoFocusField)
                               : gVoFocusField == last))
    FocusBack();
}

// The main window's record commands follow the area of the instance; an
// area other than the key or attribute area leaves them as they are.
void TemplateForm::SetMenus() {
  if (gVsMdiMenus != "Y" || !gVoMdiFrame) return;
  const FormInstanceState& state = State();
  const bool key = state.FocusArea == "KEY";
  if (!key && state.FocusArea != "FLD") return;
  auto enable = [](const char* name, bool on) {
    if (auto* c = gVoMdiFrame->Find(name)) c->SetEnabled(on);
  };
  enable("edit_com_attributes", key);
  enable("file_com_save", !key);
  enable("edit_com_undo", !key);
  enable("file_com_delete", key || state.FormMode == "UPDATE");
}

void TemplateForm::RightPress(int button) {
  if (button != kRightButton) return;
  SkipCheck();
  RightPressPopup();
}

void TemplateForm::SetPopupMenu(int /*n*/) { ShowPopupMenu(); }

void TemplateForm::PopupOnRightPress(forms::Frame& frame) {
  frame.MouseDown += [this](int button, int, forms::Twips, forms::Twips) { RightPress(button); };
}

void TemplateForm::ShowPopupMenu() {
  WOLK_DisablePopupMenus();
  if (!gVoMdiFrame) return;
  auto item = [](const std::string& name) { return dynamic_cast<forms::MenuItem*>(gVoMdiFrame->Find(name)); };
  auto enable = [&](const std::string& name, bool on) {
    if (auto* m = item(name)) m->SetEnabled(on);
  };
  for (const char* n : {"mtab_popup_com_first", "mtab_popup_com_prev", "mtab_popup_com_next", "mtab_popup_com_last"})
    enable(n, true);
  const FormInstanceState& state = State();
  enable("mtab_popup_com_delete", !(state.FormMode == "INSERT" && state.FocusArea == "FLD"));
  if (state.FocusArea == "FLD") {
    enable("mtab_popup_com_save", true);
    enable("mtab_popup_com_undo", true);
  } else {
    enable("mtab_popup_com_attributes", true);
  }
  enable("mtab_popup_com_close", true);
  enable("mtab_popup_com_help", true);
  forms::MenuItem* sep = item("mtab_popup_sep_5");
  if (sep) sep->SetVisible(false);
  for (int i = 1; i <= 8; ++i) {
    if (!(Func(i).Enabled() && Func(i).Visible())) continue;
    if (auto* m = item("mtab_popup_com_func_" + std::to_string(i))) {
      m->SetEnabled(true);
      m->SetVisible(true);
      m->Caption = FuncCaption(i);
    }
    if (sep) sep->SetVisible(true);
  }
  PopupItems();
  gVoPopupForm = this;
  if (auto* menu = item("mtab_popup_menu")) gVoMdiFrame->PopupMenu(*menu, kRightButton);
}

void TemplateForm::BrowseRecord() {
  if (State().FormMode != "SHOW" && ChkLeaveAttributes()) {
    BrowseDeclined();
    return;
  }
  static const std::pair<const char*, const char*> kModes[] = {
      {"FIRST", "READ_FIRST"}, {"PREV", "READ_PREV"}, {"NEXT", "READ_NEXT"}, {"LAST", "READ_LAST"}};
  bool read = false;
  for (const auto& [action, mode] : kModes)
    if (gVsButtonAction == action) CallGetRecord(mode, ""), read = true;
  BrowseEnded();
  KeyPos();
  if (read && design::gVsIoStatus == kIoSuccess) AfterBrowse();
}

bool CaptionTextsAccepted(const std::vector<CaptionText>& texts) {
  for (const CaptionText& c : texts) {
    const std::string fault = design::CaptionLineBreakFault("The field '" + c.name + "'", c.text);
    if (fault.empty()) continue;
    forms::Beep();
    forms::MsgBox(fault, forms::vbExclamation, design::gVsAppTitle);
    try {
      if (c.field) c.field->SetFocus();
    } catch (const forms::RuntimeError&) {
    }
    return false;
  }
  return true;
}

void TemplateForm::Refuse(const std::string& message) { Refuse(message, design::gVsAppTitle); }

void TemplateForm::Refuse(const std::string& message, const std::string& title) {
  forms::Beep();
  forms::MsgBox(message, forms::vbExclamation, title);
}

std::string TemplateForm::FieldCheckTitle() const { return design::gVsAppTitle; }

void TemplateForm::FocusBack() {
  if (!gVoFocusField) return;
  try {
    gVoFocusField->SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

void TemplateForm::RefreshManager() {}

std::string TemplateForm::SaveFailedMessage() const { return "Update operation failed.\r\n" + WOLK_SrvErrorText(); }


void TemplateForm::CallSaveRecord(const std::string& mode) {
  ScreenToData();
  CodesBeforeWrite();
  const int rc = CallDataProcedure("SaveRecord", [&] { return SaveRecordData(mode); }, CallFailedStop());
  if (rc == 0 && design::gVsIoStatus == "UNEXP_ERROR") Refuse(UnexpectedWriteError() + ": " + design::gVsIoStatus);
}

void TemplateForm::CallDeleteRecord() {
  ScreenToData();
  CodesBeforeWrite();
  const int rc = CallDataProcedure("DeleteRecord", [&] { return DeleteRecordData(); }, CallFailedStop());
  if (rc == 0 && design::gVsIoStatus == "UNEXP_ERROR") Refuse(UnexpectedWriteError() + ": " + design::gVsIoStatus);
}

void TemplateForm::Save() {
  const std::string mode = State().FormMode;
  const bool checks_first = ChecksBeforeMode();
  if (mode == "SHOW" && !checks_first) return;
  if (FieldsInBeforeChecks(mode)) ScreenToData();
  if (!CaptionTextsAccepted(CaptionTexts())) return;
  if (!SaveChecks(mode)) return;
  if (checks_first && mode != "INSERT" && mode != "UPDATE") return;
  if (mode == "UPDATE") {
    gVsReadIntoCurr = "Y";
    CallGetRecord("READ_MATCH", "");
    bool changed = design::gVsIoStatus != kIoSuccess;
    for (const auto& [table, column] : ChangedByOtherColumns())
      changed = changed || Get("SAVE", table, column) != Get("CURR", table, column);
    gVsReadIntoCurr = "N";
    if (changed) {
      Refuse(ChangedByOtherMessage());
      FocusBack();
      return;
    }
  }
  if (!ConfirmSave(mode)) {
    FocusBack();
    return;
  }
  CallSaveRecord(mode);
  if (design::gVsIoStatus == kIoChanged) {
    // The stored row changed between the check above and the write.
    Refuse(ChangedByOtherMessage());
    FocusBack();
    return;
  }
  if (design::gVsIoStatus != kIoSuccess) {
    Refuse(SaveFailedMessage());
  } else {
    RefreshManager();
  }
  if (mode == "INSERT" && StaysAfterInsert()) {
    EditAttributes();
    return;
  }
  KeyPos();
}

void TemplateForm::Delete() {
  if (State().FormMode == "SHOW") {
    CallGetRecord("READ_MATCH", "");
    if (design::gVsIoStatus != kIoSuccess) {
      Refuse("Record does not exist.");
      FocusBack();
      return;
    }
  }
  if (!DeleteRecordAllowed()) {
    FocusBack();
    return;
  }
  if (BeepsBeforeDeleteQuestion()) forms::Beep();
  if (forms::MsgBox(DeleteQuestion(), forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) != forms::vbYes) {
    FocusBack();
    return;
  }
  ScreenToData();
  if (!DeleteAllowed()) {
    FocusBack();
    return;
  }
  CallDeleteRecord();
  if (design::gVsIoStatus != kIoSuccess) {
    Refuse("Delete operation failed.\r\n" + WOLK_SrvErrorText());
    FocusBack();
    return;
  }
  RefreshManager();
  KeepKey();
  ClearData();
  ScreenToData();
  RestoreKey();
  KeyPos();
}

void TemplateForm::Default() {
  if (State().FocusArea == "KEY") {
    EditAttributes();
    return;
  }
  // Enter acts in the key and in the attribute area only.
  if (State().FocusArea != "FLD") return;
  if (gVsFieldCheck != "N") {
    gVsPendingCommand = "com_save_menu";
    gVsSkipFieldCheck = "N";
    try {
      com_save.SetFocus();
    } catch (const forms::RuntimeError&) {
    }
    return;
  }
  Save();
}

void TemplateForm::Help() {
  SkipCheck();
  SendHelpKey(gVoFocusField);
}

void TemplateForm::Guide() {
  // A form without a Guide Me panel has no guide to show.
  if (GuideId().empty()) return;
  SkipCheck();
  if (!gShowGuideModal) return;
  gShowGuideModal(GuideId());
  GuideClosed();
}

void TemplateForm::FunctionButton(int n) {
  FunctionClicked(n);
  gVsButtonAction = "FUNC_" + std::to_string(n);
  DoFunction();
  if (gVsFindClosed == "Y") {
    if (FinderCloseRunsActivation()) {
      OnActivate();
    } else {
      ActivateSteps();
    }
    gVsFindClosed = "N";
    FinderClosed(n);
  }
  FunctionEnded(n);
}

void TemplateForm::CallGetRecord(const std::string& read_mode, const std::string& related, int kind) {
  if (kind == 0) ScreenToData();
  const int rc = CallDataProcedure(Support().FormName().substr(0, 5) + "_mc_GetRecord",
                                   [&] { return GetRecordData(read_mode, related); }, CallFailedStop());
  if (rc != 0) return;
  const std::string& status = design::gVsIoStatus;
  if (status == "UNEXP_ERROR") {
    Refuse(UnexpectedReadError() + ": " + status);
  } else if (status != kIoSuccess && read_mode != "READ_MATCH" && read_mode != "READ_RELATED") {
    Refuse("No more records.");
  }
  if (status != kIoSuccess) return;
  TranslateAfterRead();
  if (gVsReadIntoCurr != "Y" && kind == 0 && ShowsReadRecord()) {
    DataToScreen();
    ReadShown();
  }
}

void TemplateForm::EnableFuncButtons() {
  const FormInstanceState& state = State();
  for (int i = 1; i <= 8; ++i) {
    const std::string& mode = state.FuncMode[static_cast<std::size_t>(i)];
    if (mode == "UNDEF") continue;
    const bool on = FuncEnabled(i) == "Y" && (mode.empty() || mode == state.FormMode);
    Func(i).SetEnabled(on);
    FuncButtonSet(i, on);
    // A copy of the button on the form's other row of buttons follows it.
    if (forms::Control* alt = Find("com_func_" + std::to_string(i) + "_alt")) alt->SetEnabled(on);
  }
}

void TemplateForm::DoFunction() {
  ScreenToData();
  for (int i = 1; i <= 8; ++i) {
    if (gVsButtonAction != "FUNC_" + std::to_string(i)) continue;
    const std::string& mode = State().FuncMode[static_cast<std::size_t>(i)];
    if (FuncEnabled(i) == "Y" && (mode.empty() || mode == State().FormMode)) OpenFinder(i);
  }
}

// ---- the focus protocol --------------------------------------------------------

void TemplateForm::AddField(FieldRules traits) {
  fields_.push_back(std::make_unique<FieldRules>(std::move(traits)));
  const FieldRules* f = fields_.back().get();
  f->control->GotFocus += [this, f] { FieldGotFocus(*f); };
  if (f->check) f->control->LostFocus += [this, f] { FieldLostFocus(*f); };
}

// The key of a field of this instance in gVsCurrField: the field key, with
// the instance number on the forms whose fields name it (after a blank on
// most).
std::string TemplateForm::FieldKey(const forms::Control& field) const {
  return support_.FormName().substr(0, 5) + "_mf_" + field.name();
}

std::string TemplateForm::CurrFieldKey(const forms::Control& field) const {
  const std::string key = FieldKey(field);
  return CurrFieldNamesInstance() ? key + CurrFieldInstanceSeparator() + std::to_string(N()) : key;
}

void TemplateForm::FieldGotFocus(const FieldRules& traits) {
  ++focus_events_;
  const std::string name = CurrFieldKey(*traits.control);
  // The control carries its field key.
  traits.control->Tag = FieldKey(*traits.control);
  if (traits.empties_pending) gVsPendingCommand.clear();
  // A skip asked for by the last button press ends here: the field that
  // now has the focus is checked when it is left.
  gVsSkipFieldCheck = "N";
  gVsCurrField = name;
  if (traits.check && traits.marks_check) gVsFieldCheck = "Y";
  leaving_ = false;
  // A key field that offers no look-up clears the instance's table before
  // it asks about a changed record: a No hands the focus back to the
  // attribute field, whose own entry then sets its table again.
  const bool sets_lookup = !traits.lookup_table.empty() || traits.own_lookup_table;
  const bool lookup_first = traits.key_field && traits.own_lookup_table;
  if (lookup_first) State().LookupTable = traits.lookup_table;
  if (traits.key_field && State().FormMode != "SHOW") {
    if (ChkLeaveAttributes()) {
      // The attribute field keeps the focus and its flags.
      EnableFuncButtons();
      return;
    }
    leaving_ = true;
  }
  const std::array<std::string, 7> help = traits.help_now ? traits.help_now() : traits.help;
  for (int i = 1; i <= 7; ++i) {
    static std::string* const lines[] = {&gVsHelpText1, &gVsHelpText2, &gVsHelpText3, &gVsHelpText4,
                                         &gVsHelpText5, &gVsHelpText6, &gVsHelpText7};
    *lines[i - 1] = help[static_cast<std::size_t>(i - 1)];
  }
  gVsHelpLabel = traits.help_label;
  gVsFocusFieldValue = ControlValue(*traits.control);
  gVoFocusField = traits.control;
  support_.mVoLastFocus.at(static_cast<std::size_t>(N())) = traits.control;
  if (sets_lookup && !lookup_first) State().LookupTable = traits.lookup_table;
  const std::string flags = traits.func_flags_now ? traits.func_flags_now() : traits.func_flags;
  for (int i = 1; i <= 8; ++i)
    FuncEnabled(i) = i <= static_cast<int>(flags.size()) ? std::string(1, flags[static_cast<std::size_t>(i - 1)]) : "N";
  const bool buttons_last = FuncButtonsAfterEntry();
  if (!buttons_last) EnableFuncButtons();
  if (!traits.key_field && State().FormMode == "SHOW") {
    gVsEnterFromField = "Y";
    EditAttributes();
  } else if (traits.key_field && leaving_) {
    leaving_ = false;
    UndoRecord();
    KeyPos();
  }
  if (buttons_last) EnableFuncButtons();
}

void TemplateForm::FieldLostFocus(const FieldRules& traits) {
  gVsFieldCheck = "N";
  if (gVsCurrField != CurrFieldKey(*traits.control)) {
    if (ChecksEndSkipping()) gVsSkipFieldCheck = "Y";
    return;
  }
  const unsigned focus_events_at_leave = focus_events_;
  const bool skipped = gVsSkipFieldCheck == "Y";
  if (!skipped) {
    Set("VALID", traits.valid.first, traits.valid.second, "Y");
    refusal_keeps_value_ = false;
    const std::string refusal = traits.check();
    const bool keeps = refusal_keeps_value_;
    refusal_keeps_value_ = false;
    if (!refusal.empty() && keeps) {
      Refuse(refusal, FieldCheckTitle());
      Set("VALID", traits.valid.first, traits.valid.second, "N");
    } else if (!refusal.empty()) {
      Refuse(refusal, FieldCheckTitle());
      Set("VALID", traits.valid.first, traits.valid.second, "N");
      SetControlValue(*traits.control, gVsFocusFieldValue);
      if (traits.on_refuse) traits.on_refuse();
      if (traits.refocus_on_fail) {
        try {
          traits.control->SetFocus();
        } catch (const forms::RuntimeError&) {
        }
      }
    }
  }
  if (traits.after_check) traits.after_check(skipped);
  if (skipped || Get("VALID", traits.valid.first, traits.valid.second) == "Y") {
    gVsSkipFieldCheck = "N";
    if (!gVsPendingCommand.empty()) WOLK_ExecPendingCommand();
  }
  // A field that took the focus meanwhile (a refused field getting it back,
  // the key field after a command) keeps the "N" of its GotFocus.
  if (ChecksEndSkipping() && focus_events_ == focus_events_at_leave) gVsSkipFieldCheck = "Y";
}

}  // namespace appservices
