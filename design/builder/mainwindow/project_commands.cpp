#include "design/builder/mainwindow/project_commands.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/project/project_windows.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/generation_status.h"
#include "design/builder/project_files/project_settings.h"
#include "design/builder/project_files/recent_projects.h"
#include "design/builder/project_files/project_windows.h"
#include "design/builder/project_manager/com_object_windows.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/wizards/module_wizards.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace mainwindow {

namespace forms = platform::forms;
using appservices::gVsProject;

namespace {

PendingWorkVariant LeaveProject(const std::string& closing) {
  PendingWorkVariant v;
  v.unconfirmed = v.dictionary_state = false;
  v.closing = closing;
  return v;
}

void Exclaim(const std::string& text, bool beep) {
  if (beep) forms::Beep();
  forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle);
}

void RefreshExplorers() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  auto& dict = dictionary_manager::dict_tviews();
  if (!dict.FormLoaded()) dict.Show();
  auto& design_win = project_manager::design_tviews();
  if (design_win.FormLoaded()) design_win.RefreshNavigator();
  design_win.Show();
  forms::Screen().SetMousePointer(forms::vbDefault);
}

template <class Window>
void NewOrOpen(MainMenu& frame, const std::string& closing) {
  if (!gVsProject.empty() && !frame.PendingWorkCheck(LeaveProject(closing))) return;
  const std::string before = gVsProject;
  {
    Window window;
    window.Show(forms::vbModal);
  }
  AfterProjectWindow(before);
}

}  // namespace

bool AfterProjectWindow(const std::string& before) {
  if (platform::Trim(gVsProject).empty() || gVsProject == before) return false;
  gVsVbVersion = project_files::CurrVBversion;
  RefreshExplorers();
  return true;
}

void OpenRecentProject(MainMenu& frame, int n) {
  const std::string caption = frame.M("project" + std::to_string(n) + "_item").Caption;
  const std::string name = caption.size() > 3 ? caption.substr(3) : std::string();
  if (name.empty()) return;
  if (name == gVsProject) return Exclaim("Project already open.", false);
  if (!gVsProject.empty() && !frame.PendingWorkCheck(LeaveProject("Do you still want to open another project?")))
    return;
  const std::string vbp = gVsProjectDirectory + "\\" + name + "M.VBP";
  std::string value, result;
  const std::string native = platform::FromWindowsPath(vbp).string();
  project_files::WOLK_EditTextFile("N", native, native, native, "ONE", "TRY_OPEN", "", "", value, result);
  if (result != "Y") return Exclaim("Project " + vbp + " not found", true);
  const std::string frm = gVsProjectDirectory + "\\" + name + "M.FRM";
  std::string project = name, status;
  project_files::bldrReadProjectSettings(project, status);
  if (status == "OPEN") return Exclaim("Project file " + frm + " not found", true);
  if (status == "CURR") return Exclaim("CurrMware not found or invalid in file " + frm, true);
  if (status == "V21")
    return Exclaim("This is a version 2.1 project and requires the use of VNXFENOLT version 2.1.", true);
  if (status == "TPENV") return Exclaim(project, true);
  gVsVbVersion = project_files::CurrVBversion;
  project_files::gVsProjectFileKind = "VBP";
  gVsProject = name;
  const auto bracket = frame.Caption.find(']');
  frame.Caption = (bracket == std::string::npos ? std::string() : frame.Caption.substr(0, bracket + 1)) +
                  ", Current Project = " + name;
  if (design::gVsProjectType == "ClientOnly") frame.Caption += " (Client Only)";
  if (design::gVsProjectType == "ServerOnly") frame.Caption += " (Server Only)";
  project_files::bldrUpdateRecentProjects(result);
  appservices::WOLK_SetToolbarImages();
  RefreshExplorers();
}

void ShowNewModuleWizard() {
  {
    wizards::NewModWizard wizard;
    wizard.Show(forms::vbModal);
  }
  gVsGenFromWizard = "N";
  project_files::gVsGenConfirmed = "N";
}

void ShowAddModuleWizard() {
  // The wizard enters each module it adds into the manager itself.
  wizards::AddModWizard wizard;
  wizard.Show(forms::vbModal);
}

void WireServerAndDictionaryCommands(MainMenu& frame) {
  // Show Server COM Objects: the user picks among all server COM objects.
  frame.M("srvcom_m_item").Click += [] {
    project_manager::ShowComObject window;
    window.COMObject.clear();
    window.BBlock.clear();
    window.BTable.clear();
    window.SingleObject = false;
    window.Show(forms::vbModal);
  };
  frame.M("dicvb432_m_item").Click += [] { dictionary_manager::OpenDictionaryVbProject(); };
  frame.M("dicmk_m_item").Click += [] { dictionary_manager::MakeDictionaryLibrary(); };
}

void WireProjectCommands(MainMenu& frame) {
  project_files::gBuilderDirectories = [] {
    return project_files::BuilderDirectories{gVsProjectDirectory, gVsModulesDirectory, gVsServerDirectory,
                                             gVsProjectTemplateDirectory, gVsTpLongNames, gVsProjectExeDirectory};
  };
  project_files::gWriteGenList = [&frame](const std::string& project) { frame.WriteGenList(project); };
  frame.M("genstat_item").Click += [] { project_files::prj_progress().Show(forms::vbModal); };
  frame.M("newdm_m_item").Click += [] { ShowNewModuleWizard(); };
  frame.M("prjde_m_item").Click += [] {
    project::DelProj window;
    window.Show(forms::vbModal);
  };
  frame.M("prjup_m_item").Click += [] {
    project_files::gVsProjOptionsLaunch = "00";
    {
      project_files::ProjSetup window;
      window.Show(forms::vbModal);
    }
    project_files::gVsProjOptionsLaunch = "00";
  };
  frame.M("prjad_m_item").Click += [] { ShowAddModuleWizard(); };
  MainMenu* f = &frame;
  frame.M("prjnw_m_item").Click +=
      [f] { NewOrOpen<project::NewProject>(*f, "Do you still want to create a new project?"); };
  frame.M("prjop_m_item").Click +=
      [f] { NewOrOpen<project::OpenProj>(*f, "Do you still want to open another project?"); };
  for (int i = 1; i <= 5; ++i)
    frame.M("project" + std::to_string(i) + "_item").Click += [f, i] { OpenRecentProject(*f, i); };
  const std::pair<const char*, const char*> words[] = {{"prjadd_m_item", "ADD_MENU_ITEM"},
                                                       {"prjrem_m_item", "REM_MENU_ITEM"},
                                                       {"prjdd_m_item", "EXPL_DELIVERED_DATA"},
                                                       {"prjrd_m_item", "EXPL_RETURNED_DATA"},
                                                       {"prjnc_m_item", "NEW_CONN"},
                                                       {"prjdc_m_item", "DEL_CONN"},
                                                       {"prjadg_m_item", "EXPL_GEN_REQUEST"},
                                                       {"prjreg_m_item", "REM_GEN"},
                                                       {"prjscg_m_item", "START_GEN"},
                                                       {"prjsgs_m_item", "STATUS_GEN"},
                                                       {"srvdll_m_item", "MAKE_DLL"},
                                                       {"srvexe_m_item", "MAKE_SRVEXE"}};
  for (auto [item, word] : words) {
    const std::string w = word;
    frame.M(item).Click += [w] { project_manager::design_tviews().PopupAction(w); };
  }
  // A removal from the menu always asks first (Delete Design Module removes
  // without asking and leaves the switch off).
  frame.M("prjre_m_item").Click += [] {
    auto& design_win = project_manager::design_tviews();
    design_win.AskRemoveModule = true;
    design_win.PopupAction("REM_MODULE");
  };
}

}  // namespace mainwindow
