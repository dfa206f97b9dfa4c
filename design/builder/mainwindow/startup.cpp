// The builder's start-up, run inside the Load of the main window.
#include <cstdlib>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/info_windows.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/appservices/signin.h"
#include "design/builder/appservices/start_aid.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/appservices/session.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/project_files/vb_launch.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/mainwindow/project_commands.h"
#include "design/builder/mainwindow/status_windows.h"
#include "design/builder/mainwindow/toolbar_buttons.h"
#include "design/builder/project/project_windows.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/layout_options.h"
#include "design/builder/project_files/registry_lookups.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace mainwindow {

namespace forms = platform::forms;
using appservices::SettingsFile;

namespace {

void Pointer(int p) { forms::Screen().SetMousePointer(p); }

// The part of a Visual Basic location before the program's name, in upper
// case; empty when the name is not in it.
std::string VbDirectory(const std::string& location, const std::string& exe) {
  const std::string upper = platform::ToUpperAscii(location);
  const auto at = upper.find(platform::ToUpperAscii(exe));
  if (location.empty() || at == std::string::npos) return {};
  return upper.substr(0, at);
}

// The switch rule: "Y" when missing or exactly "1".
std::string Switch(const std::string& answer, const std::string& value) {
  return answer != "Y" || value == "1" ? "Y" : "N";
}

}  // namespace

std::string MainMenu::LookUp(const std::string& label, std::string& value) {
  const std::string file = SettingsFile();
  std::string result;
  project_files::WOLK_EditTextFile("N", file, file, file, "ONE", "GET_INFO_EOL", label, "", value, result);
  return result;
}

void MainMenu::EndBuilder() {
  ended_ = true;
  forms::End();
}

bool MainMenu::Required(const std::string& label, std::string& into, const std::string& dataset) {
  std::string value;
  if ((dataset.empty() ? LookUp(label, value) : appservices::LookUpDatasetKey(dataset, label, value)) == "Y") {
    into = value;
    return true;
  }
  forms::MsgBox(
      "Label '" + dataset + label + "' in file " + SettingsFile() + " not found, startup will be interrupted",
      forms::vbOKOnly, design::gVsAppTitle);
  EndBuilder();
  return false;
}

void MainMenu::StartUp() {
  using namespace appservices;
  // 1, 2: publish the window and the fixed values.
  gVoMdiFrame = this;
  gVoToolbarBitmaps = bitmaps_.get();
  gVoCurrDbView = &CurrDbViewWindow();
  gVoStatusLabel = status_label_.get();
  forms::Clipboard().Clear();
  Pointer(forms::vbHourglass);
  Show();
  gVsCurrModule.clear();
  gVsCurrBuildBlock.clear();
  gVsCurrTable.clear();
  gVsCurrView.clear();
  design::gVsNewLine = "\n";
  design::gVsAppTitle = "PRAVIK, Builder";
  gVsMiddleware = "ODBC";
  gVsMdiMenus = "Y";
  // 3, 4: both rows hidden until the layout is loaded; pictures and panels.
  tool_bar[0].SetVisible(false);
  tool_bar[1].SetVisible(false);
  SetWindowState(forms::vbMaximized);
  Pointer(forms::vbHourglass);
  WOLK_DisableNavImages();
  WOLK_SetToolbarImages();
  WOLK_ShowCurrTable();
  WOLK_ResetStatusBar("ALL");
  Pointer(forms::vbDefault);
  // 5, 6
  design::gVsDriverKind = "ODBCdrvMSAccess020";
  gVsBatchQueue.clear();
  gVsPrintQueue.clear();
  percent_ind.ZOrder(forms::vbBringToFront);
  std::string value;
  if (LookUp("DefaultDatasetInfo=", value) != "Y") {
    forms::Beep();
    forms::MsgBox("Can not find DefaultDatasetInfo in the INI file (" + SettingsFile() + ").",
                  forms::vbCritical | forms::vbOKOnly, design::gVsAppTitle);
    return EndBuilder();
  }
  // 7: splash.
  {
    StartForm splash;
    splash.title_timer.SetInterval(8000);
    splash.Show(forms::vbModal);
  }
  if (forms::Ended()) return;
  Pointer(forms::vbDefault);
  // 8: dataset choice.
  gVsDatasetDataSource = kCheckOtherDataset;
  value.clear();
  if (LookUp("ShowKIVRODOptionForm=", value) != "Y" || value != "0") {
    StartMini start_mini;
    start_mini.Show(forms::vbModal);
    if (forms::Ended()) return;
  }
  if (gVsDatasetDataSource == kCheckOtherDataset) {
    gVsDatasetDataSource.clear();
    Signin signin;
    signin.Show(forms::vbModal);
    if (forms::Ended()) return;
  }
  // 9, 10
  Pointer(forms::vbHourglass);
  const std::string dataset = platform::ToUpperAscii(platform::Trim(design::gVsDataset));
  Caption = "PRAVIK [" + dataset + "]";
  value.clear();
  const std::string answer = appservices::LookUpDatasetKey(dataset, "DataSourceName=", value);
  if (answer == "I") {
    forms::MsgBox("The file " + SettingsFile() + " not found, startup will be interrupted", forms::vbOKOnly,
                  design::gVsAppTitle);
    return EndBuilder();
  }
  if (answer != "Y") {
    forms::MsgBox(
        "Label '" + dataset + "DataSourceName=' in file " + SettingsFile() + " not found, startup will be interrupted",
        forms::vbOKOnly, design::gVsAppTitle);
    return EndBuilder();
  }
  gVsDatasetSourceName = value;
  // 11 to 13: program directories and the Visual Basic locations.
  if (!Required("WOLKexeDirectory=", gVsWolkExeDir) || !Required("VBexeDirectory=", gVsVbExeDir)) return;
  gVsVb416ExeDir.clear();
  gVsVb432ExeDir.clear();
  gVsVb5ExeDir.clear();
  gVsVb4DefaultExe.clear();
  for (auto [label, global] :
       {std::pair{"VB416exeDirectory=", &gVsVb416ExeDir}, std::pair{"VB432exeDirectory=", &gVsVb432ExeDir},
        std::pair{"VB5exeDirectory=", &gVsVb5ExeDir}, std::pair{"VB4DefaultExe=", &gVsVb4DefaultExe}}) {
    value.clear();
    if (LookUp(label, value) == "Y") *global = value;
  }
  if (gVsVb4DefaultExe.empty()) gVsVb4DefaultExe = "16";
  if (gVsVb416ExeDir.empty())
    gVsVb416ExeDir = VbDirectory(WOLK_ReadIniString("Visual Basic", "vb16location", "VB.INI"), "\\VB.EXE");
  if (gVsVb432ExeDir.empty())
    gVsVb432ExeDir = VbDirectory(WOLK_ReadIniString("Visual Basic", "vb32location", "VB.INI"), "\\VB32.EXE");
  if (gVsVb432ExeDir.empty()) gVsVb432ExeDir = WOLK_ReadIniString("Visual Basic", "vbpath", "VB.INI");
  if (gVsVb5ExeDir.empty()) {
    int found = 0;
    std::string dir;
    project_files::bldrGetInstallDir("SOFTWARE\\Microsoft\\Visual Basic\\5.0", found, dir);
    if (found) gVsVb5ExeDir = platform::ToUpperAscii(dir);
  }
  // 14: the dataset's directories.
  for (auto [label, global] :
       {std::pair{"ProjectTemplate=", &gVsProjectTemplateDirectory},
        std::pair{"ProjectDirectory=", &gVsProjectDirectory}, std::pair{"ModulesDirectory=", &gVsModulesDirectory},
        std::pair{"ProjectExeDirectory=", &gVsProjectExeDirectory}, std::pair{"ServerDirectory=", &gVsServerDirectory}})
    if (!Required(label, *global, dataset)) return;
  // 15, 16
  value.clear();
  gVsTpLongNames =
      appservices::LookUpDatasetKey(dataset, "EnableTp=", value) == "Y" && platform::Trim(value) == "Ylong" ? "Y" : "N";
  for (int i = 1; i <= 5; ++i) {
    value.clear();
    const std::string n = std::to_string(i);
    if (appservices::LookUpDatasetKey(dataset, "PROJ" + n + "=", value) == "Y")
      M("project" + n + "_item").Caption = "&" + n + " " + value;
  }
  // 17: queues and generation type.
  if (gVsBatchQueue.empty()) {
    value.clear();
    LookUp("BATCHQUEUE=", value);
    gVsBatchQueue = value.empty() ? "SYS$BATCH" : value;
  }
  if (gVsPrintQueue.empty()) {
    value.clear();
    LookUp("PRINTQUEUE=", value);
    gVsPrintQueue = value.empty() ? "SYS$PRINT" : value;
  }
  value.clear();
  gVsGenType = LookUp("GEN_TYPE=", value) == "Y" ? value : "";
  // 18: the window switches.
  for (auto [label, global] :
       {std::pair{"NewInDictMenu=", &gVsNewInDictMenu}, std::pair{"NewInDesMenu=", &gVsNewInDesMenu},
        std::pair{"RecordBrowseMtab=", &gVsRecordBrowseMtab}, std::pair{"CommandButtonsMtab=", &gVsCommandButtonsMtab},
        std::pair{"CommandButtonsStab=", &gVsCommandButtonsStab}}) {
    value.clear();
    const std::string a = LookUp(label, value);
    *global = Switch(a, value);
    if (global == &gVsNewInDictMenu) {
      M("dict_new_submenu").SetVisible(gVsNewInDictMenu == "Y");
      M("dictionary_sep_0").SetVisible(gVsNewInDictMenu == "Y");
    }
  }
  // 19: colours.
  for (auto [label, global, fallback] : {std::tuple{"CurrTableBackColor1=", &CurrTableBackColor1, 8454143L},
                                         std::tuple{"CurrTableForeColor1=", &CurrTableForeColor1, 0L},
                                         std::tuple{"CurrTableBackColor2=", &CurrTableBackColor2, 16777088L},
                                         std::tuple{"CurrTableForeColor2=", &CurrTableForeColor2, 0L},
                                         std::tuple{"CurrModBackColor1=", &CurrModBackColor1, 8454143L},
                                         std::tuple{"CurrModForeColor1=", &CurrModForeColor1, 0L},
                                         std::tuple{"CurrModBackColor2=", &CurrModBackColor2, 16777088L},
                                         std::tuple{"CurrModForeColor2=", &CurrModForeColor2, 0L}}) {
    value.clear();
    *global = fallback;
    if (LookUp(label, value) == "Y") {
      const std::string t = platform::Trim(value);
      char* end = nullptr;
      const long long n = t.empty() ? 0 : std::strtoll(t.c_str(), &end, 10);
      if (!t.empty() && end && *end == '\0' && n >= INT32_MIN && n <= INT32_MAX) *global = static_cast<long>(n);
    }
  }
  // 20, 21
  project_files::bldrReadLayoutOptions(
      gVsProjectTemplateDirectory,
      {appservices::SetStatusText, appservices::ShowProgress,
       [] { appservices::SetProgressTextColor(0xFFFFFF); }, appservices::HideProgress,
       [] { appservices::SetProgressTextColor(0x000000); }});
  bldrLoadToolbarLayout();
  Pointer(forms::vbDefault);
  gVsVbReloadAdvice = VbReloadAdvice();
  project_files::ProjectModifiedAdvice = gVsVbReloadAdvice;
  gVsGenFromWizard = "N";
  // 22: project choice.
  sel_proj_option_.clear();
  project::gSelProjOption = [this](const std::string& choice) { SetSelProjOption(choice); };
  {
    project::SelProject sel_project;
    sel_project.Show(forms::vbModal);
  }
  if (forms::Ended()) return;
  const std::string choice = sel_proj_option_;
  const std::string before = gVsProject;
  if (choice == "NEW") {
    {
      project::NewProject new_project;
      new_project.Show(forms::vbModal);
    }
    AfterProjectWindow(before);
  } else if (choice == "OTHER") {
    {
      project::OpenProj open_proj;
      open_proj.Show(forms::vbModal);
    }
    AfterProjectWindow(before);
  } else if (choice.rfind("RECENT", 0) == 0 && choice.size() == 7) {
    OpenRecentProject(*this, choice[6] - '0');
  }
  if (forms::Ended()) return;
  // 23: the managers when the user went on to a project but none is open.
  if (platform::Trim(gVsProject).empty() && (choice == "NEW" || choice == "OTHER")) {
    Pointer(forms::vbHourglass);
    auto& dict = dictionary_manager::dict_tviews();
    if (!dict.FormLoaded()) dict.Show();
    auto& design_win = project_manager::design_tviews();
    if (!design_win.FormLoaded()) design_win.RefreshNavigator();
    design_win.Show();
    Pointer(forms::vbDefault);
  }
  // 24, 25
  status_bar_info.Caption.clear();
  Pointer(forms::vbDefault);
  value.clear();
  if (LookUp("ShowEnterBuilderForm=", value) != "Y" || value != "0") {
    EnterBuilder enter_builder;
    enter_builder.Show(forms::vbModal);
  }
  started_up_ = true;
  // The start-up ends with the main window active: its first activation.
  StartGuidedTour();
}

void MainMenu::StartGuidedTour() {
  if (tour_started_ || !started_up_ || !gStartWithGuidedTour || ended_ || forms::Ended()) return;
  tour_started_ = true;
  project_manager::design_tviews().Show();
  gStartWithGuidedTour();
  appservices::WOLK_SrvLogoutMsg();
  EndBuilder();
}

}  // namespace mainwindow
