#include "design/builder/wizards/newcon_wizard.h"

#include <vector>

#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/connections/connection.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/wizards/column_lists.h"
#include "design/builder/wizards/wizard_data.h"
#include "design/builder/wizards/wizard_layout.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace wizards {

namespace forms = platform::forms;
using platform::ToLowerAscii;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

constexpr const char* kNoButton = "<No Button>";

}  // namespace

NewConnWizard::NewConnWizard() : Form("newcon_wizard") {
  Caption = "Define a New Design Module Connection";
  for (int k = 1; k <= 8; ++k) {
    auto& box = tabs_[static_cast<std::size_t>(k - 1)];
    box = std::make_unique<forms::CheckBox>(this, "chk_tab" + std::to_string(k));
    box->Caption = "Tab " + std::to_string(k);
  }
  t_conn_info.Caption = "Connection from Design Module XXX to Design Module YYY";
  t_button.Caption = "Use Command Button:";
  t_caption.Caption = "Button Caption:";
  frame_enabled.Caption = " Button Enabled In ";
  frame_attr.Caption = " Attribute Fields ";
  opt_nofld.Caption = "No Fields";
  opt_keyfld.Caption = "Key Fields";
  opt_attrfld.Caption = "Attribute Fields";
  opt_allfld.Caption = "All Fields";
  chk_main.Caption = "Main Tab";
  com_ok.Caption = "&OK";
  com_cancel.Caption = "&Cancel";
  com_hint.Caption = "&Hint";
  com_guide.Caption = "Guide Me";
  KeyPreview = true;
  flags_.fill("Y");
  {
    // The connection on top, the button and its caption, where it is
    // enabled beside the tabs of the attribute fields, the buttons under.
    using namespace layout;
    const Twips width = 7800, inner = width - 2 * kMargin, frames_top = 1440, frames_height = 1560;
    t_conn_info.Move(kMargin, kMargin, inner, 240);
    PlaceField(t_button, com_button, kMargin, 540, 2000, 900);
    PlaceField(t_caption, button_caption, kMargin, 540 + kRow, 2000, 3600);
    frame_enabled.Move(kMargin, frames_top, 3000, frames_height);
    int row = 0;
    for (forms::OptionButton* o : {&opt_nofld, &opt_keyfld, &opt_attrfld, &opt_allfld}) {
      o->SetContainer(&frame_enabled);
      o->Move(kMargin, 300 + 300 * row++, 2760, 285);
    }
    frame_attr.Move(kMargin + 3000 + kMargin, frames_top, inner - 3000 - kMargin, frames_height);
    chk_main.SetContainer(&frame_attr);
    chk_main.Move(kMargin, 300, 1300, 285);
    for (int k = 1; k <= 8; ++k) {
      TabBox(k).SetContainer(&frame_attr);
      TabBox(k).Move(1560 + (k - 1) / 4 * 1400, 300 + (k - 1) % 4 * 300, 1300, 285);
    }
    const Twips buttons_top = frames_top + frames_height + kMargin;
    PlaceButtonRow({&com_guide, &com_ok, &com_cancel, &com_hint}, width - kMargin, buttons_top);
    SetClientSize(width, buttons_top + kButtonHeight + kMargin);
  }

  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    // The manager keeps the two modules of the connection being made.
    project_manager::design_tviews().GetNewConnInfo(CallingName, CalledName);
    ReadConnectionModules();
    if (block_ == "S_TAB") {
      // A select-table module gets no command button: connected at once.
      BusyPointer();
      if (InsertConnection() != "Y") NotCreated();
      NormalPointer();
      Unload();
      return;
    }
    t_conn_info.Caption = "Connection from Design Module " + CallingName + " to Design Module " + CalledName;
    BusyPointer();
    FillButtonList();
    flags_.fill("Y");
    for (int k = 0; k <= 8; ++k) {
      if (PanelHasFields(PanelName(k)) == "Y") continue;
      Box(k).SetValue(forms::vbUnchecked);
      Box(k).SetEnabled(false);
      flags_[static_cast<std::size_t>(k)] = "N";
    }
    ButtonRule();
    NormalPointer();
  };
  Activate += [this] {
    opt_keyfld.SetValue(true);
    EnableTabs(false);
  };
  KeyDown += [this](int& key, int shift) {
    if (key == 112) appservices::glo_showHelpTopic("new_conn");
    else if (key == 71 && (shift & 4)) Guide();
  };
  com_guide.MouseDown += [this](int, int, forms::Twips, forms::Twips) { Guide(); };
  com_button.Click += [this] { ButtonRule(); };
  for (auto* o : {&opt_nofld, &opt_keyfld, &opt_allfld}) o->Click += [this] { EnableTabs(false); };
  opt_attrfld.Click += [this] { EnableTabs(true); };
  button_caption.GotFocus += [this] {
    button_caption.SetSelStart(0);
    button_caption.SetSelLength(static_cast<int>(button_caption.Text().size()));
  };
  com_hint.Click += [] {
    forms::MsgBox("Only Command Buttons not already used in the calling Design Module are shown.\nThe chosen Command "
                  "Button will be enabled for the selected form fields.",
                  forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
  };
  com_cancel.Click += [this] {
    if (forms::MsgBox("Cancel the creation of a new Design Module connection ?", forms::vbYesNo, design::gVsAppTitle) !=
        forms::vbYes)
      return;
    NotCreated();
    Unload();
  };
  com_ok.Click += [this] { Ok(); };
}

void NewConnWizard::NotCreated() {
  Result.clear();
  project_manager::design_tviews().SetNewConnResult("");
}

void NewConnWizard::Guide() {
  if (appservices::gShowGuideModal) appservices::gShowGuideModal("NEW_CONN");
}

void NewConnWizard::ReadConnectionModules() {
  design::ResultArray r;
  int rc = ReadOneRow("NEWCON_MODULE", "SELECT module_name, build_block FROM qvd_screen_general WHERE pc_shortname = ?",
                      {ToLowerAscii(Trim(CallingName))}, r);
  if (rc == 0) {
    calling_ = Trim(r.Str(1, 1));
    block_ = Trim(r.Str(2, 1));
    rc = ReadOneRow("NEWCON_MODULE", "SELECT module_name FROM qvd_screen_general WHERE pc_shortname = ?",
                    {ToLowerAscii(Trim(CalledName))}, r);
    if (rc == 0) called_ = Trim(r.Str(1, 1));
  }
  if (rc == 0) {
    design::ODBC_rollback();
    return;
  }
  // A missing module row is a failure too; its text tells nothing more.
  if (rc != 100) design::ODBC_describeError(WizardStmt("NEWCON_MODULE"));
  design::ODBC_rollback();
  ShowDbFailure("Error while reading module information.");
}

std::string NewConnWizard::PanelHasFields(const std::string& panel) {
  design::ResultArray r;
  const int rc = ReadOneRow("NEWCON_PANEL",
                            "SELECT column_name FROM qvd_screen_fldpan WHERE module_name = ? AND panel_name = ?",
                            {ToUpperAscii(calling_), panel}, r);
  if (rc != 0 && rc != 100) {
    design::ODBC_describeError(WizardStmt("NEWCON_PANEL"));
    design::ODBC_rollback();
    ShowDbFailure("Error while retrieving tab information.");
    BusyPointer();
    return "N";
  }
  design::ODBC_rollback();
  return rc == 0 ? "Y" : "N";
}

void NewConnWizard::FillButtonList() {
  design::StatementDescriptor& d = WizardStmt("NEWCON_BUTTONS");
  design::ODBC_stmtSetMaxRows(d, 0);
  design::ODBC_stmtSetSkipRows(d, 0);
  design::ResultArray r;
  const int rc = RunStatement(
      "NEWCON_BUTTONS", "SELECT prog_func_nr FROM qvd_screen_functions WHERE module_name = ? ORDER BY prog_func_nr ASC",
      {ToUpperAscii(calling_)}, r);
  if (rc != 0 && rc != 1 && rc != 100) {
    design::ODBC_describeError(d);
    design::ODBC_rollback();
    ShowDbFailure("Error while retrieving list of command buttons.");
    BusyPointer();
    return;
  }
  bool used[9] = {};
  if (rc != 100)
    for (int i = 1; i <= r.UpperRow(); ++i) {
      const std::string n = Trim(r.Str(1, i));
      if (n.size() == 1 && n[0] >= '1' && n[0] <= '8') used[n[0] - '0'] = true;
    }
  com_button.AddItem(kNoButton);
  for (int n = 1; n <= 8; ++n)
    if (!used[n]) com_button.AddItem(std::to_string(n));
  com_button.SetListIndex(com_button.ListCount() > 1 ? 1 : 0);
  design::ODBC_rollback();
}

bool NewConnWizard::ButtonChosen() const {
  const std::string text = Trim(com_button.Text());
  return !text.empty() && text != kNoButton;
}

void NewConnWizard::ButtonRule() {
  const bool on = ButtonChosen();
  for (auto* o : {&opt_nofld, &opt_keyfld, &opt_attrfld, &opt_allfld}) o->SetEnabled(on);
  button_caption.SetEnabled(on);
  EnableTabs(on);
}

void NewConnWizard::EnableTabs(bool on) {
  for (int k = 0; k <= 8; ++k) Box(k).SetEnabled(on && flags_[static_cast<std::size_t>(k)] == "Y");
}

std::string NewConnWizard::InsertConnection() {
  // Only the reverse connection is refused: a module may not call the
  // module that calls it.
  const int found = connections::conma_mc_FindConnection(called_, calling_);
  if (found == 0) {
    NormalPointer();
    forms::MsgBox("A connection from Design Module " + ToUpperAscii(called_) + " to Design Module " +
                      ToUpperAscii(calling_) + " is found.\r\nRecursive module connections are not allowed.",
                  forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
    return "N";
  }
  if (found != 100 || connections::conma_mc_InsertConnection(calling_, called_) != 0) {
    ShowDbFailure("Error while inserting module connection information.");
    return "N";
  }
  return "Y";
}

std::string NewConnWizard::InsertConnectionButton(const std::string& number, const std::string& caption,
                                                  const std::string& scope, const std::vector<std::string>& flags) {
  // The button row and the fields are committed together or not at all.
  if (connections::conma_mc_InsertButton(calling_, number, caption, called_, scope, flags) == 0) return "Y";
  ShowDbFailure("Error while inserting command button information.");
  return "N";
}

void NewConnWizard::Ok() {
  const bool chosen = ButtonChosen();
  bool ticked = false;
  for (int k = 0; k <= 8; ++k) ticked = ticked || Box(k).Value() == forms::vbChecked;
  if (chosen && opt_attrfld.Value() && !ticked) {
    forms::MsgBox(" The 'Attribute Fields' option has been selected but no tab option is checked.",
                  forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
    return;
  }
  BusyPointer();
  if (InsertConnection() != "Y") return NormalPointer();
  if (chosen) {
    // "No Fields" passes the tab boxes as they stand, like "Attribute Fields".
    const std::string scope = opt_allfld.Value() ? "ALL" : opt_keyfld.Value() ? "KEY" : "ATTR";
    std::vector<std::string> flags(9, "N");
    if (scope == "ATTR")
      for (int k = 0; k <= 8; ++k) flags[static_cast<std::size_t>(k)] = Box(k).Value() == forms::vbChecked ? "Y" : "N";
    // The connection row is committed already and stays.
    if (InsertConnectionButton(Trim(com_button.Text()), button_caption.Text(), scope, flags) != "Y") return;
  }
  NormalPointer();
  // Both modules go to the manager's generation requests, named as the
  // manager handed them over.
  project_manager::design_tviews().AddToCodeGen(ToUpperAscii(CallingName));
  project_manager::design_tviews().AddToCodeGen(ToUpperAscii(CalledName));
  Unload();
}

std::string ShowNewConnWizard(const std::string& /*from*/, const std::string& /*to*/) {
  NewConnWizard window;
  window.Show(forms::vbModal);
  return window.Result;
}

}  // namespace wizards
