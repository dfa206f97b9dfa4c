#include "design/builder/appservices/info_windows.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/settings.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"

namespace appservices {

namespace forms = platform::forms;

void SaveStartupSwitch(const std::string& label, bool show) {
  if (!SearchSetting(label)) InsertSettingBefore("DefaultDatasetInfo=", label + "1");
  if (!SearchSetting(label)) return;
  ReplaceSetting(label, show ? "1" : "0");
}

namespace {

// None of the four windows can be resized, minimised or maximised.
void FixedFrame(forms::Form& f, int border_style, bool control_box) {
  f.BorderStyle = border_style;
  f.ControlBox = control_box;
  f.MinButton = false;
  f.MaxButton = false;
}

}  // namespace

StartForm::StartForm() : Form("start_form") {
  Caption.clear();
  FixedFrame(*this, 0, false);
  version.Caption = "Version 3.1";
  version.SetContainer(&title_panel);
  title_image.SetContainer(&title_panel);
  LoadEvent += [this] {
    CentreOnScreen(*this);
    forms::Screen().SetMousePointer(forms::vbHourglass);
  };
  QueryUnload += [](bool& cancel, int mode) {
    if (mode == forms::vbFormControlMenu) cancel = true;
  };
  title_timer.TimerEvent += [this] {
    title_timer.SetEnabled(false);
    forms::Screen().SetMousePointer(forms::vbDefault);
    if (gVoMdiFrame) gVoMdiFrame->SetEnabled(true);
    Unload();
  };
}

std::string WorkflowInformation(const std::string& dataset) {
  const std::string crlf = "\r\n";
  const bool demo = dataset == "KIVROD";
  const std::string predefined = demo ? " (is predefined in this KIVROD dataset)" : "";
  return "You have entered PRAVIK with Dataset " + dataset + "." + crlf + crlf + "Use the Dictionary Manager to:" +
         crlf + crlf + "    a. Define your data model in the Data Dictionary" + predefined + "." + crlf +
         "         In PRAVIK Utility you can import a data model from an existing ODBC compliant database." + crlf +
         "    b. Create the Dictionary DLL file" + predefined + ", used by projects in PRAVIK." + crlf + crlf +
         "Use the Project and Design Manager to:" + crlf + crlf +
         "    a. Create a Server project and populate it with Server Design Modules (COM objects)." + crlf +
         "    b. Test run the Server project in Visual Basic and make a server DLL file." + crlf +
         "    c. Create a Client project and populate it with Client Design Modules referencing the Server objects." +
         crlf + "    d. Test run in Visual Basic (VB Client) or Internet Explorer (Web Client)." + crlf + crlf +
         "Press Hints in the Managers to get a description of available actions." + crlf +
         "Concept and workflow issues are described in Workflow, Dictionary and Project/Deisgn StartAid," +
         " available from the Managers, the View menu and the toolbar.";
}

EnterBuilder::EnterBuilder() : Form("enter_builder") {
  Caption = "PRAVIK Builder, Workflow Information";
  FixedFrame(*this, 3, false);
  notes.Caption =
      "NOTE: No project is opened yet.  Use Open Project or New Project from the file menu to enable the PRAVIK "
      "Managers.";
  chk_show.Caption = "Show this form at startup";
  chk_show.SetValue(forms::vbChecked);
  comOK.Caption = "&OK";
  comOK.Default = true;
  LoadEvent += [this] {
    CentreOnScreen(*this);
    notes.SetVisible(platform::Trim(gVsProject).empty());
    if (auto v = GetSetting("ShowEnterBuilderForm="); v && *v == "0") chk_show.SetValue(forms::vbUnchecked);
    builder_info.Caption = WorkflowInformation(design::gVsDataset);
  };
  UnloadEvent += [this](bool&) {
    SaveStartupSwitch("ShowEnterBuilderForm=", chk_show.Value() != forms::vbUnchecked);
  };
  comOK.Click += [this] { Unload(); };
  QueryUnload += [](bool& cancel, int mode) {
    if (mode == forms::vbFormControlMenu) cancel = true;
  };
}

AvailHelp::AvailHelp() : Form("avail_help") {
  Caption = "Available Online Help";
  FixedFrame(*this, 3, true);
  t_expl.SetContainer(&frame_explain);
  com_close.Caption = "&Close";
  LoadEvent += [this] {
    CentreOnScreen(*this);
    const char* const lines[] = {
        "- StartAid button (Alt+A). Can also be activated from the View menu or the default Toolbar1.",
        "   Gives you overview information about how to work in PRAVIK (General Workflow, Dictionary and "
        "Project/Design).",
        "",
        "- Guide Me button (Alt+G).",
        "   Gives you context sensitive guidance in the form of questions and answers.",
        "",
        "- F1 button. Can also be activated by 'Search for Help on' in the Help menu.",
        "   Enters the Index tab in the online help system.",
        "",
        "- Help button (Alt+L).",
        "   Form level context sensitive help support. Enters relevant topic in the online help system.",
        "",
        "- Hints button.",
        "   Form specific hints. Explains some of the issues in the current window.",
        "",
        "- Field Level Help. Activated from a popup menu with the right mouse button or from the default Toolbar2.",
        "   Gives you field level help information about the field having the focus.",
        "",
        "All these help options are not necessarily available in all PRAVIK windows.",
    };
    std::string text;
    for (const char* l : lines) text += (text.empty() ? "" : "\r\n") + std::string(l);
    t_expl.Caption = text;
  };
  com_close.Click += [this] { Unload(); };
}

HlpAbout::HlpAbout() : Form("hlp_about") {
  Caption = "About PRAVIK";
  FixedFrame(*this, 3, true);
  // The picture beside the product line, a rule under them, OK at the
  // right below it.
  SetClientSize(5160, 1800);
  picture.Move(240, 240, 480, 480);
  pan_product.Move(960, 300, 3960, 360);
  line.X1 = 240, line.Y1 = 960, line.X2 = 4920, line.Y2 = 960;
  com_ok.Move(3720, 1200, 1200, 375);
  com_ok.Caption = "&OK";
  LoadEvent += [this] {
    CentreOnScreen(*this);
    pan_product.Caption = "PRAVIK, Version 3.1-12";
  };
  com_ok.Click += [this] { Unload(); };
}

}  // namespace appservices
