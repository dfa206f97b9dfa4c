#include <array>

#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/project_files/client_project.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/project_dialogs.h"
#include "design/builder/project_files/project_settings.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace project_files {

namespace forms = platform::forms;

namespace {

// Selects the option of a mode digit; any other value selects Off.
void SelectMode(const std::string& mode, const std::array<forms::OptionButton*, 3>& options) {
  const int i = mode == "1" ? 1 : mode == "2" ? 2 : 0;
  options[static_cast<std::size_t>(i)]->SetValue(true);
}

std::string ModeOf(const std::array<forms::OptionButton*, 3>& options) {
  return options[2]->Value() ? "2" : options[1]->Value() ? "1" : "0";
}

}  // namespace

ProjMdiOpt::ProjMdiOpt() : Form("projmdi_opt") {
  Caption = "Project MDI Form Options";
  BorderStyle = 3;
  frame_tbar.Caption = "Toolbar";
  frame_sbar.Caption = "Statusbar";
  for (auto* o : {&opt_tbar_off, &opt_tbar_top, &opt_tbar_bottom}) o->SetContainer(&frame_tbar);
  for (auto* o : {&opt_sbar_off, &opt_sbar_top, &opt_sbar_bottom}) o->SetContainer(&frame_sbar);
  opt_tbar_off.Caption = opt_sbar_off.Caption = "Off";
  opt_tbar_top.Caption = opt_sbar_top.Caption = "Align Top";
  opt_tbar_bottom.Caption = opt_sbar_bottom.Caption = "Align Bottom";
  opt_tbar_off.SetValue(true);
  opt_sbar_off.SetValue(true);
  chk_tips.Caption = "Show Tooltips";
  chk_tips.SetValue(forms::vbChecked);
  com_ok.Caption = "&OK";
  com_cancel.Caption = "&Cancel";
  com_helpF1.Caption = "He&lp";
  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    forms::Screen().SetMousePointer(forms::vbHourglass);
    const std::string file = ProjectMainFormFile();
    std::string value;
    if (ReadProjectConstant(file, "Const TbarMode = ", false, value))
      SelectMode(value, {&opt_tbar_off, &opt_tbar_top, &opt_tbar_bottom});
    if (ReadProjectConstant(file, "Const SbarMode = ", false, value))
      SelectMode(value, {&opt_sbar_off, &opt_sbar_top, &opt_sbar_bottom});
    if (ReadProjectConstant(file, "Const ToolTips = ", true, value))
      chk_tips.SetValue(value == "Y" ? forms::vbChecked : forms::vbUnchecked);
    forms::Screen().SetMousePointer(forms::vbDefault);
  };
  com_ok.Click += [this] { Ok(); };
  com_cancel.Click += [this] {
    appservices::SetStatusText("");
    Unload();
  };
  appservices::WireHelpKeys(*this, com_helpF1, com_cancel, "proj_frm_opts");
}

void ProjMdiOpt::Ok() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  appservices::SetStatusText("Updating Project MDIform File...");
  appservices::SetProgressTextColor(0x000000);
  appservices::ShowProgress(25);
  const std::string file = ProjectMainFormFile();
  std::string result;
  auto edit = [&](const std::string& label, std::string value) {
    WOLK_EditTextFile("Y", file, ProjectWorkFile(), file, "ONE", "REPL_ENDOF_LINE", label, "", value, result);
    return result == "Y";
  };
  const std::string tbar = ModeOf({&opt_tbar_off, &opt_tbar_top, &opt_tbar_bottom});
  if (edit("Const TbarMode = ", tbar)) TbarMode = tbar;
  appservices::SetProgressTextColor(0xFFFFFF);
  appservices::ShowProgress(50);
  if (result == "Y") {
    const std::string sbar = ModeOf({&opt_sbar_off, &opt_sbar_top, &opt_sbar_bottom});
    if (edit("Const SbarMode = ", sbar)) SbarMode = sbar;
  }
  appservices::ShowProgress(75);
  if (result == "Y") {
    const std::string tips = chk_tips.Value() == forms::vbChecked ? "Y" : "N";
    if (edit("Const ToolTips = ", "\"" + tips + "\"")) ToolTips = tips;
  }
  appservices::ShowProgress(100);
  appservices::HideProgress();
  appservices::SetStatusText("Completed");
  forms::Screen().SetMousePointer(forms::vbDefault);
  if (result != "Y") forms::MsgBox("Error while editing file " + file, forms::vbOKOnly, design::gVsAppTitle);
  Unload();
}

}  // namespace project_files
