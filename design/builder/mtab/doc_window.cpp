// The documentation window of a design-module form ("Documentation",
// <prefix>_m1): the seven documentation lines of the design module that a
// window of the form has open in its attribute area. The lines are edited
// in that window's DATA and reach the database with its save.
#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/pending_command.h"
#include "design/builder/find/finders.h"
#include "design/builder/mtab/design_module_data.h"
#include "design/builder/mtab/design_module_form.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace mtab {

namespace forms = platform::forms;

namespace {

constexpr const char* kStatus = "  Edit record attributes, when ready close this form with ReturnToMainForm";

std::string Column(int i) { return "handbook_text_" + std::to_string(i); }

std::string SaveBuffer() {
  std::vector<appservices::BufferKey> keys;
  for (int i = 1; i <= 7; ++i) keys.emplace_back(kGeneral, Column(i));
  return appservices::BuildRecordBuffer(keys);
}

DocWindow& Window(DocWindows& docs, int w) { return *docs.forms.at(static_cast<std::size_t>(w)); }
int CallerOf(DocWindows& docs, int w) { return docs.state.at(static_cast<std::size_t>(w)).CallerIndex; }

void PutStatusText(const std::string& text) {
  if (design::StatusBarInfo() == text) return;
  appservices::WOLK_ResetStatusBar("ALL");
  design::SetStatusBarInfo(text);
}

}  // namespace

void DocWindows::Reset() {
  forms.clear();
  state.clear();
  focus.clear();
  save.clear();
}

void DocDataToScreen(DocWindows& docs, int w, int c) {
  DocWindow& win = Window(docs, w);
  for (int i = 1; i <= 7; ++i) {
    try {
      win.line[static_cast<std::size_t>(i - 1)]->SetText(
          docs.family.support().GetBufferValue("DATA", kGeneral, Column(i), c));
    } catch (...) {
    }
  }
}

void DocScreenToData(DocWindows& docs, int w, int c) {
  DocWindow& win = Window(docs, w);
  for (int i = 1; i <= 7; ++i) {
    try {
      docs.family.support().SetBufferValue("DATA", kGeneral, Column(i), c,
                                           win.line[static_cast<std::size_t>(i - 1)]->Text());
    } catch (...) {
    }
  }
}

std::string DocGetBufferValue(DocWindows& docs, const std::string& buffer, const std::string& table,
                              const std::string& column, int w) {
  auto& save = docs.save;
  if (buffer != "SAVE" || w < 0 || w >= static_cast<int>(save.size())) return appservices::kBufferAbsent;
  return appservices::GetBufferText(save[static_cast<std::size_t>(w)], table, column);
}

std::string DocSetBufferValue(DocWindows& docs, const std::string& buffer, const std::string& table,
                              const std::string& column, int w, const std::string& value) {
  auto& save = docs.save;
  if (buffer != "SAVE" || w < 0 || w >= static_cast<int>(save.size())) return "N";
  return appservices::SetBufferText(save[static_cast<std::size_t>(w)], table, column, value);
}

void DesignModuleCallGetRecord(const FormFamily& family, const std::string& read_mode, int n,
                               const std::string& related, int kind) {
  if (kind == 0) {
    DesignModuleWindow(family, n).CallGetRecord(read_mode, related, 0);
    return;
  }
  if (kind != 1) return;
  DocWindows& docs = family.docs();
  const int c = CallerOf(docs, n);
  DocScreenToData(docs, n, c);
  DesignModuleWindow(family, c).CallGetRecord(read_mode, related, 1);
  if (design::gVsIoStatus == appservices::kIoSuccess) DocDataToScreen(docs, n, c);
}

namespace {

// The instance whose modes and DATA a window of kind `kind` follows.
int OwningInstance(const FormFamily& family, int n, int kind) {
  if (kind == 0) return n;
  if (kind == 1) return CallerOf(family.docs(), n);
  return 0;
}

bool FuncAllowed(const appservices::FormInstanceState& state, int i) {
  const std::string& mode = state.FuncMode[static_cast<std::size_t>(i)];
  return appservices::FuncEnabled(i) == "Y" && (mode.empty() || mode == state.FormMode);
}

}  // namespace

void DesignModuleEnableFuncButtons(const FormFamily& family, forms::Form& form, int n, int kind) {
  if (kind == 0) {
    DesignModuleWindow(family, n).EnableFuncButtons();
    return;
  }
  const appservices::FormInstanceState& state = family.support().State(OwningInstance(family, n, kind));
  for (int i = 1; i <= 8; ++i) {
    if (state.FuncMode[static_cast<std::size_t>(i)] == "UNDEF") continue;
    auto* button = dynamic_cast<forms::CommandButton*>(form.Find("com_func_" + std::to_string(i)));
    if (!button) continue;
    const bool on = FuncAllowed(state, i);
    button->SetEnabled(on);
    button->Picture = FuncButtonPicture(i, on);
  }
}

void DesignModuleDoFunction(const FormFamily& family, int n, int kind) {
  if (kind == 0) {
    DesignModuleWindow(family, n).DoFunction();
    return;
  }
  if (kind != 1) return;
  DocWindows& docs = family.docs();
  const int c = CallerOf(docs, n);
  DocScreenToData(docs, n, c);
  if (appservices::gVsButtonAction != "FUNC_1" || !FuncAllowed(family.support().State(c), 1)) return;
  DocWindow& w = Window(docs, n);
  find::tabfi_ss_OpenForm(family.prefix + "_m1", n, w.Caption, &w);
}

namespace {

void ShowFormM1(DocWindows& m, int grow, int w, int caller_index, const std::string& caller_caption,
                forms::Form* caller_form) {
  if (grow == 1) {
    const auto size = static_cast<std::size_t>(w) + 1;
    if (w == 0) {
      m.state.clear();
      m.focus.clear();
      m.save.clear();
    }
    m.forms.resize(std::max(m.forms.size(), size));
    m.state.resize(size);
    m.focus.resize(size, nullptr);
    m.save.resize(size);
  }
  DocWindowState& s = m.state[static_cast<std::size_t>(w)];
  s.Minimised = 0;
  s.InUse = -1;
  s.CallerIndex = caller_index;
  m.save[static_cast<std::size_t>(w)] = SaveBuffer();
  appservices::gViOpenerIndx = caller_index;
  appservices::gViNewIndx = w;
  appservices::gVsOpenerCaption = caller_caption;
  appservices::gVoOpenerForm = caller_form;
  auto& form = m.forms[static_cast<std::size_t>(w)];
  if (!form) form = std::make_unique<DocWindow>(m);
  form->Show(forms::vbModeless);
}

}  // namespace

void DocOpenForm(DocWindows& m, int caller_index, const std::string& caller_caption, forms::Form* caller_form) {
  appservices::gVsOpeningForm = "Y";
  appservices::gVsSkipFieldCheck = "Y";
  int grow = 1, slot = 0;
  bool any = false;
  for (const DocWindowState& s : m.state) any = any || s.InUse != 0;
  if (any) {
    slot = -1;
    for (std::size_t i = 0; i < m.state.size() && slot < 0; ++i)
      if (m.state[i].InUse == 0) slot = static_cast<int>(i), grow = 0;
    if (slot < 0) slot = static_cast<int>(m.state.size());
  }
  try {
    ShowFormM1(m, grow, slot, caller_index, caller_caption, caller_form);
  } catch (...) {
    appservices::gVsOpeningForm = "N";
    throw;
  }
  appservices::gVsOpeningForm = "N";
}

// ---- the window -------------------------------------------------------------

DocWindow::DocWindow(DocWindows& owner) : Form(owner.family.prefix + "_m1", appservices::gVoMdiFrame), owner_(owner) {
  Caption = "Documentation";
  KeyPreview = true;
  MaxButton = false;
  com_default.Default = true;
  com_skip_value.Cancel = true;
  attr_frame.Move(60, 60, 7215, 2640);
  t_bas__handbook_text_1.SetContainer(&attr_frame);
  t_bas__handbook_text_1.Caption = "Documentation Text:";
  t_bas__handbook_text_1.Move(120, 180, 3000, 240);
  for (int i = 1; i <= 7; ++i) {
    // Each line in a 3-D panel of its own, one under the other.
    auto panel = std::make_unique<forms::Panel3D>(this, "Pan_bas__handbook_text_" + std::to_string(i));
    panel->SetContainer(&attr_frame);
    panel->Move(120, 420 + (i - 1) * 300, 6825, 300);
    auto box = std::make_unique<forms::TextBox>(this, "bas__handbook_text_" + std::to_string(i));
    box->SetContainer(panel.get());
    box->Move(45, 45, 6735, 210);
    owned_.push_back(std::move(panel));
    box->MaxLength = 60;
    box->TabIndex = i - 1;
    line[static_cast<std::size_t>(i - 1)] = box.get();
    box->GotFocus += [this, i] { LineFocus(i); };
    owned_.push_back(std::move(box));
  }
  com_return_value.Caption = "OK";
  com_return_value.Move(60, 2820, 1140, 375);
  com_return_value.TabIndex = 7;
  com_skip_value.Caption = "&Cancel";
  com_skip_value.Move(1260, 2820, 1140, 375);
  com_skip_value.TabIndex = 8;
  picture_hide_buttons.Move(7500, 0, 1200, 3270);
  shape_size_wh.Move(0, 3270, 7335, 240);
  shape_size_tl.Move(60, 4290, 1455, 240);
  for (forms::Shape* shape : {&shape_size_wh, &shape_size_tl}) shape->SetVisible(false);
  for (forms::CommandButton* b : {&com_escape, &com_default, &com_show_calling_form, &com_ok, &com_undo, &com_help}) {
    b->SetContainer(&picture_hide_buttons);
    b->TabStop = false;
  }
  com_escape.Caption = "ESC";
  com_default.Caption = "DEF";
  com_show_calling_form.Caption = "CF";
  for (int i = 1; i <= 8; ++i) {
    auto b = std::make_unique<forms::CommandButton>(this, "com_func_" + std::to_string(i));
    b->SetContainer(&picture_hide_buttons);
    b->TabStop = false;
    func[static_cast<std::size_t>(i - 1)] = b.get();
    owned_.push_back(std::move(b));
  }
  func[0]->MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
  func[0]->Click += [this] {
    appservices::gVsButtonAction = "FUNC_1";
    Family().do_function(N(), 1);
    if (appservices::gVsFindJustClosed == "Y") {
      OnActivate();
      appservices::gVsFindJustClosed = "N";
    }
  };
  com_return_value.Click += [this] { Ok(); };
  com_ok.Click += [this] { Ok(); };
  com_skip_value.Click += [this] { Cancel(); };
  com_escape.Click += [this] { Cancel(); };
  com_undo.Click += [this] { Undo(); };
  com_help.Click += [] { appservices::WOLK_ShowFieldHelp(); };
  com_default.Click += [this] {
    if (appservices::gVsFieldCheck == "N") {
      Ok();
      return;
    }
    appservices::gVsPendingCommand = "com_ok_menu";
    appservices::gVsSkipFieldCheck = "N";
    try {
      com_ok.SetFocus();
    } catch (const forms::RuntimeError&) {
    }
  };
  com_show_calling_form.Click += [this] {
    try {
      owner_.family.support().mVoForms.at(static_cast<std::size_t>(CallerOf(owner_, N())))->ZOrder();
      ZOrder();
    } catch (...) {
    }
  };
  auto right_press = [this](int button, int, forms::Twips, forms::Twips) {
    if (button != 2) return;
    appservices::gVsSkipFieldCheck = "Y";
    FuncButtonMenu(N());
  };
  MouseDown += right_press;
  attr_frame.MouseDown += right_press;
  auto moved = [this](int, int, forms::Twips, forms::Twips) { ShowStatusText("all", N()); };
  MouseMove += moved;
  attr_frame.MouseMove += moved;
  com_return_value.MouseMove += [](int, int, forms::Twips, forms::Twips) {
    PutStatusText(" Close the window and return values to the calling form");
  };
  com_skip_value.MouseMove += [](int, int, forms::Twips, forms::Twips) {
    PutStatusText(" Close the window without returning values to the calling form");
  };
  LoadEvent += [this] { OnLoad(); };
  Activate += [this] { OnActivate(); };
  QueryUnload += [this](bool&, int mode) {
    closing_with_application = (mode == forms::vbAppWindows || mode == forms::vbAppTaskManager ||
                                mode == forms::vbFormMDIForm)
                                   ? "Y"
                                   : "N";
  };
  UnloadEvent += [this](bool&) { OnUnload(); };
  Resize += [this] {
    if (Tag.empty()) return;
    DocWindowState& s = owner_.state.at(static_cast<std::size_t>(N()));
    if (WindowState() == forms::vbMinimized && s.Minimised == 0) s.Minimised = 1;
    if (WindowState() == forms::vbNormal && s.Minimised == 1) s.Minimised = 0;
  };
  KeyDown += [this](int& key, int) {
    if (key == forms::vbKeyF1) {
      appservices::glo_showHelpTopic(Family().doc_help_topic);
    }
  };
}

const FormFamily& DocWindow::Family() const { return owner_.family; }

int DocWindow::N() const {
  try {
    return std::stoi(Tag);
  } catch (...) {
    return 0;
  }
}

void DocWindow::OnLoad() {
  if (appservices::gVsOpeningForm != "Y") return;
  const int w = appservices::gViNewIndx, c = appservices::gViOpenerIndx;
  Tag = std::to_string(w);
  if (appservices::gVsMdiMenus == "Y") SetClientSize(shape_size_wh.Width, shape_size_wh.Top);
  Caption = appservices::gVsOpenerCaption + ", (Documentation)";
  if (forms::Form* opener = appservices::gVoOpenerForm) {
    Left = opener->Left + shape_size_tl.Left;
    Top = opener->Top + shape_size_tl.Top - shape_size_wh.Top;
  }
  appservices::gVoOpenerForm = nullptr;
  const appservices::FormInstanceState& main = Family().support().State(c);
  for (int i = 1; i <= 8; ++i) {
    func[static_cast<std::size_t>(i - 1)]->SetVisible(main.FuncMode[static_cast<std::size_t>(i)] != "UNDEF");
    func[static_cast<std::size_t>(i - 1)]->SetEnabled(false);
  }
  DesignModuleDisableForm(Family(), Family().prefix + "_m1", w, Family().prefix + "_mB", c);
  for (int i = 1; i <= 7; ++i)
    DocSetBufferValue(owner_, "SAVE", kGeneral, Column(i), w,
                      Family().support().GetBufferValue("DATA", kGeneral, Column(i), c));
}

void DocWindow::ShowStatusText(const std::string& mode, int w) {
  if (mode != "all" || Tag.empty()) return;
  PutStatusText(owner_.state.at(static_cast<std::size_t>(w)).StatusText);
}

void DocWindow::ShowStatus() { ShowStatusText("all", N()); }

void DocWindow::FuncButtonMenu(int w) {
  DocWindow& window = Window(owner_, w);
  appservices::WOLK_DisablePopupMenus();
  auto* frame = appservices::gVoMdiFrame;
  if (!frame) return;
  auto item = [frame](const std::string& name) { return dynamic_cast<forms::MenuItem*>(frame->Find(name)); };
  for (const char* n : {"mtab_ext_popup_com_help", "mtab_ext_popup_com_ok", "mtab_ext_popup_com_undo"})
    if (auto* m = item(n)) m->SetEnabled(true);
  auto* sep = item("mtab_ext_popup_sep_1");
  if (sep) sep->SetVisible(false);
  // The commands of the function buttons that can be pressed.
  for (int i = 1; i <= 8; ++i) {
    forms::CommandButton& b = *window.func[static_cast<std::size_t>(i - 1)];
    if (!b.Enabled() || !b.Visible()) continue;
    auto* m = item("mtab_ext_popup_com_func_" + std::to_string(i));
    if (!m) continue;
    m->SetEnabled(true);
    m->SetVisible(true);
    if (sep) sep->SetVisible(true);
    if (i == 1) m->Caption = "Find Table";
  }
  appservices::gVoPopupForm = &window;
  if (auto* menu = item("mtab_ext_popup_menu")) frame->PopupMenu(*menu, 2);
}

void DocWindow::OnActivate() {
  if (Tag.empty()) return;
  const int w = N(), c = CallerOf(owner_, w);
  appservices::gVsFindOk = "Y";
  appservices::gVsFieldCheck = "N";
  appservices::gVsSkipFieldCheck = "Y";
  appservices::gVsPendingCommand.clear();
  appservices::WOLK_DisablePopupMenus();
  appservices::WOLK_DisableRecordMenu();
  appservices::WOLK_DisableNavImages();
  appservices::WOLK_EnableExtFormMenu();
  if (WindowState() != forms::vbMinimized) {
    owner_.state.at(static_cast<std::size_t>(w)).StatusText = kStatus;
    ShowStatus();
    const std::string lookup = Family().support().State(c).LookupTable;
    if (appservices::gVsFindReturned == "Y" && !lookup.empty()) Family().call_get_record("READ_RELATED", w, lookup, 1);
  }
  appservices::gVsFindReturned = "N";
}

void DocWindow::LineFocus(int i) {
  const int w = N(), c = CallerOf(owner_, w);
  appservices::gVsPendingCommand.clear();
  appservices::gVsSkipFieldCheck = "N";
  const std::string key = Family().prefix + "_mf_e1_bas__handbook_text_" + std::to_string(i);
  appservices::gVsCurrField = key + " " + std::to_string(w);
  Family().support().State(c).LookupTable.clear();
  appservices::gVsHelpText1 = "Online help text, line " + std::to_string(i) + ".";
  for (std::string* t : {&appservices::gVsHelpText2, &appservices::gVsHelpText3, &appservices::gVsHelpText4,
                         &appservices::gVsHelpText5, &appservices::gVsHelpText6, &appservices::gVsHelpText7})
    t->clear();
  appservices::gVsHelpLabel = "Documentation Text, Line " + std::to_string(i);
  forms::TextBox* box = line[static_cast<std::size_t>(i - 1)];
  appservices::gVsFieldValueAtFocus = box->Text();
  appservices::gVoFocusField = box;
  // The window's last field, carrying its field key.
  box->Tag = key;
  owner_.focus.at(static_cast<std::size_t>(w)) = box;
  for (int f = 1; f <= 8; ++f) appservices::FuncEnabled(f) = "N";
  Family().enable_func_buttons(*this, w, 1);
}

void DocWindow::Ok() {
  appservices::gVsFindOk = "Y";
  Unload();
}

void DocWindow::Undo() {
  appservices::gVsSkipFieldCheck = "Y";
  const int w = N();
  for (int i = 1; i <= 7; ++i)
    line[static_cast<std::size_t>(i - 1)]->SetText(DocGetBufferValue(owner_, "SAVE", kGeneral, Column(i), w));
  if (appservices::gVoFocusField) {
    try {
      appservices::gVoFocusField->SetFocus();
    } catch (const forms::RuntimeError&) {
    }
  }
}

void DocWindow::Cancel() {
  appservices::gVsFindOk = "N";
  Undo();
  DocScreenToData(owner_, N(), CallerOf(owner_, N()));
  Unload();
}

void DocWindow::OnUnload() {
  appservices::gVsFieldCheck = "N";
  appservices::gVsSkipFieldCheck = "N";
  appservices::gVsPendingCommand.clear();
  if (Tag.empty()) return;
  const int w = N(), c = CallerOf(owner_, w);
  if (closing_with_application != "Y") DesignModuleReturnFromFind(Family(), Family().prefix + "_m1", w, Family().prefix + "_mB", c);
  owner_.state.at(static_cast<std::size_t>(w)).InUse = 0;
  owner_.focus.at(static_cast<std::size_t>(w)) = nullptr;
  appservices::WOLK_DisablePopupMenus();
  appservices::WOLK_DisableRecordMenu();
  appservices::WOLK_DisableNavImages();
}

}  // namespace mtab
