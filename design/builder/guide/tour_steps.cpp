// The guided tour's step panels: the server (new server-only project,
// design modules, their generated code, the server DLL or EXE) and the
// client (new client-only project, design modules, their code, the server
// project references, the client EXE). Every step is done by the builder's
// own windows and services; the panel checks that it happened.
#include <filesystem>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/start_aid.h"
#include "design/builder/guide/tour_window.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mtab/design_module_data.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/generator_start.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/stab/select_module_data.h"
#include "design/common/text_services.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/tree.h"

namespace guide {

namespace fs = std::filesystem;
namespace forms = platform::forms;

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kNotPerformed[] = "Action for the current step is not successfully performed.";

void Inform(const std::string& text) {
  forms::Beep();
  forms::MsgBox(text, forms::vbInformation, design::gVsAppTitle);
}
void Pointer(int pointer) { forms::Screen().SetMousePointer(pointer); }
void Off(forms::Label& hand) { hand.Move(-500, -500); }
void Over(forms::Label& hand, const forms::Control& label) {
  hand.Move(label.Left, label.Top);
  hand.ZOrder();
}
// One edit of a generated or project file whose result the step does not
// look at; a work file that an edit without a match leaves is removed.
void Edit(const std::string& file, const std::string& work, const std::string& command, const std::string& find,
          std::string value) {
  std::string result;
  project_files::WOLK_EditTextFile("Y", file, work, file, "ONE", command, find, "", value, result);
  std::error_code ec;
  const fs::path left = platform::ResolvePathNoCase(platform::FromWindowsPath(work));
  if (fs::is_regular_file(left, ec)) fs::remove(left, ec);
}

}  // namespace

GuidedTour::Panel GuidedTour::PanelOf(bool server) {
  if (server)
    return Panel{true,       frame_server,   hand_cre_srv,   srv_goto2,        srv_goto4,    hand_srv_goto2,
                 hand_srv_goto4, t_stepinfo_srv, com_srv_perf, com_srv_back,    4,            server_step_,
                 server_built_, server_step_info_};
  return Panel{false,          frame_client,   hand_cre_cli,   cli_goto2,        cli_goto4,    hand_cli_goto2,
               hand_cli_goto4, t_stepinfo_cli, com_cli_perf, com_cli_back,     5,            client_step_,
               client_built_,  client_step_info_};
}

forms::Label& GuidedTour::Info(bool server, int n) const { return server ? srv_info(n) : cli_info(n); }
forms::Shape& GuidedTour::Mark(bool server, int n) const { return server ? curr_srv(n) : curr_cli(n); }

void GuidedTour::WireSteps() {
  for (bool server : {true, false}) {
    Panel p = PanelOf(server);
    p.perf.Click += [this, server] { PerformStep(server); };
    p.hand.Click += [this, server] { PerformStep(server); };
    p.hand_goto2.Click += [this, server] { GoToStep(server, 2); };
    p.hand_goto4.Click += [this, server] { GoToStep(server, 4); };
    p.back.Click += [this, server] { PanelBack(server); };
  }
  com_create_server.Click += [this] { OpenPanel(true); };
  com_create_client.Click += [this] { OpenPanel(false); };
  com_test_run.Click += [this] { TestRun(); };
}

void GuidedTour::BackForm(bool server, bool long_form) {
  forms::CommandButton& back = PanelOf(server).back;
  back.Caption = long_form ? "< &Back (cancel current step)" : "< &Back";
  back.Width = long_form ? 2310 : 1140;
}

void GuidedTour::MakeCurrent(bool server, int n, bool reset) {
  Panel p = PanelOf(server);
  Over(p.hand, Info(server, n));
  if (n > 1) {
    Info(server, n - 1).BackColor = kTourGrey;
    Mark(server, n - 1).FillColor = kTourGreen;
  }
  Info(server, n).BackColor = kTourYellow;
  Mark(server, n).FillColor = kTourYellow;
  if (reset) ResetDevelopment();
  if (n == 2) HighlightModule();
  if (n == 3) HighlightGeneration();
  p.step = n;
  BackForm(server, true);
}

void GuidedTour::OpenPanel(bool server) {
  Panel p = PanelOf(server);
  frame_first.SetVisible(false);
  (server ? frame_client : frame_server).SetVisible(false);
  p.frame.SetVisible(true);
  p.frame.ZOrder();
  ResetDevelopment();
  DiagramShape(server ? "w_depl_srvdll" : "w_depl_cliexe").FillColor = kTourYellow;
  p.step = 1;
  p.built = false;
  const std::string& status = server ? server_status_ : client_status_;
  if (status != "Red") {
    CountDesignModules(server ? "ServerOnly" : "ClientOnly", server ? state.NrSrvModules : state.NrCliModules);
    Over(p.hand, Info(server, 1));
    p.perf.SetEnabled(true);
    HighlightProject();
    Info(server, 1).BackColor = kTourYellow;
    Mark(server, 1).FillColor = kTourYellow;
    p.stepinfo.Caption = p.saved_info;
  } else {
    Off(p.hand);
    p.perf.SetEnabled(false);
    Info(server, 1).BackColor = kTourGrey;
    Mark(server, 1).FillColor = kTourRed;
    p.stepinfo.Caption = server ? "Creation of Server COM/DCOM Objects is prevented. All required components are "
                                  "not found."
                                : "Creation of Client EXE is prevented. All required components are not found.";
  }
  BackForm(server, false);
  for (int n = 2; n <= p.steps; ++n) {
    Info(server, n).BackColor = kTourGrey;
    Mark(server, n).FillColor = kTourRed;
  }
  p.goto2.BackColor = p.goto4.BackColor = kTourGrey;
  Off(p.hand_goto2);
  Off(p.hand_goto4);
  const std::string& project = server ? state.ServerProject : state.ClientProject;
  if (status != "Red" && !project.empty()) {
    Inform("Existing project " + project + " is found and will be opened.");
    if (project != appservices::gVsProject) {
      auto& manager = project_manager::design_tviews();
      const std::string key = std::string(server ? "Av Projects#ServerOnly#" : "Av Projects#ClientOnly#") + project;
      if (forms::Node* node = manager.tree_avail_proj.Find(key)) manager.tree_avail_proj.SetSelectedItem(node);
      forms::DoEvents();
      manager.PopupAction("OPEN_PROJECT");
    }
    state.ProjectType = server ? "ServerOnly" : "ClientOnly";
    MakeCurrent(server, 2, false);
  }
}

void GuidedTour::CreateProject() {
  const std::string before = appservices::gVsProject;
  if (project_manager::gExplorerProcedures.new_project) project_manager::gExplorerProcedures.new_project();
  if (appservices::gVsProject != before && !platform::Trim(appservices::gVsProject).empty())
    project_manager::design_tviews().RefreshNavigator();
}

void GuidedTour::CreateModule() {
  if (project_manager::gExplorerProcedures.new_module) project_manager::gExplorerProcedures.new_module();
}

void GuidedTour::PerformStep(bool server) {
  Panel p = PanelOf(server);
  const std::string& proj = mainwindow::gVsProjectDirectory;
  const std::string& modules = mainwindow::gVsModulesDirectory;
  const char* who = server ? "Server" : "Client";
  std::string& project = server ? state.ServerProject : state.ClientProject;
  std::string& module = server ? state.ServerModule : state.ClientModule;
  switch (p.step) {
    case 1: {
      project = kNewRequested;
      state.ProjectType = server ? "ServerOnly" : "ClientOnly";
      CreateProject();
      if (project == kNewRequested) {
        project.clear();
        Inform(std::string("No ") + who + " Project is defined." + kCrLf + kCrLf + kNotPerformed);
        return;
      }
      if (server && state.ClientType == "WEB") {
        const std::string vbp = proj + "\\" + project + "M.VBP";
        const std::string ado = "Reference=*\\G{00000200-0000-0010-8000-00AA006D2EA4}";
        std::string value, result;
        project_files::WOLK_EditTextFile("N", vbp, vbp, vbp, "ONE", "SEARCH_INFO", ado, "", value, result);
        if (result != "Y")
          Edit(vbp, proj + "\\" + project + "M.TMP", "INSERT_AFTER", "Type=Ole",
               ado + "#1.0#0#msado10.dll#Microsoft OLE DB ActiveX Data Objects 1.0 Library");
      }
      if (server && state.UseMTS) Paint({"w_depl_mts", "w_depl_mts2"}, kTourGreen);
      MakeCurrent(server, 2, true);
      return;
    }
    case 2: {
      module = kNewRequested;
      CreateModule();
      if (module == kNewRequested) {
        module.clear();
        Inform(std::string("No ") + who + " Design Module is defined." + kCrLf + kCrLf + kNotPerformed);
        return;
      }
      ++(server ? state.NrSrvModules : state.NrCliModules);
      MakeCurrent(server, 3, true);
      return;
    }
    case 3: {
      Off(p.hand);
      Pointer(forms::vbHourglass);
      std::string started = "Y";
      RequestGeneration(module, started);
      bool ok = false;
      if (started == "Y") {
        state.CodeGeneration = kCodeGenRequested;
        ShowGenerationStatus();
        ok = state.CodeGeneration == "Success";
      }
      Pointer(forms::vbDefault);
      if (!ok) {
        Inform(std::string("Code generation of the ") + who + " Design Module failed." + kCrLf + kCrLf +
               kNotPerformed);
        Over(p.hand, Info(server, 3));
        return;
      }
      if (state.ClientType == "WEB") {
        if (server) {
          const std::string cls = modules + "\\" + module + "D.CLS", tmp = modules + "\\" + module + "D.TMP";
          Edit(cls, tmp, "REPL_STRING", "Const mCbValidateBeforeSave As Boolean = False",
               "Const mCbValidateBeforeSave As Boolean = True");
          Edit(cls, tmp, "REPL_STRING", "#Const mCvEnableADC = 0", "#Const mCvEnableADC = 1");
          Edit(cls, tmp, "REPL_STRING", "ADOR.Recordset", "ADODB.Recordset");
        } else {
          EditWebLayout(module);
        }
      }
      ResetDevelopment();
      Info(server, 3).BackColor = kTourGrey;
      Mark(server, 3).FillColor = kTourGreen;
      p.goto2.BackColor = p.goto4.BackColor = kTourYellow;
      Over(p.hand_goto2, p.goto2);
      Over(p.hand_goto4, p.goto4);
      Off(p.hand);
      return;
    }
    case 4:
      if (server) return BuildStep(true);
      return ReferenceStep();
    case 5:
      return BuildStep(false);
  }
}

void GuidedTour::EditWebLayout(const std::string& module) {
  const std::string& modules = mainwindow::gVsModulesDirectory;
  const std::string alx = modules + "\\" + module + "L.ALX", tmp = modules + "\\" + module + "L.TMP";
  const std::string q = "\"";
  Edit(alx, tmp, "REPL_STRING", "Z_PROJNAME_Z",
       design::WOLK_ReplaceSymbol(platform::ToUpperAscii(state.ServerProject), "_", "x"));
  if (state.UseMTS) {
    Edit(alx, tmp, "REPL_STRING", "Const gCbUseMTS = False", "Const gCbUseMTS = True");
    Edit(alx, tmp, "REPL_STRING", "Const gCsDataSource = " + q + "fe_demo" + q,
         "Const gCsDataSource = " + q + appservices::DemoMtsDataSource() + q);
  } else {
    Edit(alx, tmp, "REPL_STRING", "Const gCsDataSource = " + q + "fe_demo" + q,
         "Const gCsDataSource = " + q + design::gVsDataSource + q);
    Edit(alx, tmp, "REPL_STRING", "Const gCsUsername = " + q + "sa" + q,
         "Const gCsUsername = " + q + appservices::DemoUserName() + q);
  }
  if (chk_use_adc.Value() == forms::vbChecked) {
    Edit(alx, tmp, "REPL_STRING", "Const gCbUseADC = False", "Const gCbUseADC = True");
    Edit(alx, tmp, "REPL_STRING", "Const gCsHttpPath = " + q + kDefaultWebServerUrl + q,
         "Const gCsHttpPath = " + q + http_path.Text() + q);
  }
}

void GuidedTour::GoToStep(bool server, int n) {
  Panel p = PanelOf(server);
  Over(p.hand, Info(server, n));
  Info(server, n).BackColor = kTourYellow;
  Mark(server, n).FillColor = kTourYellow;
  if (n == 2) {
    Mark(server, 3).FillColor = kTourRed;
    HighlightModule();
  } else if (server) {
    HighlightServerBuild();
  } else {
    HighlightReferences();
  }
  p.step = n;
  p.goto2.BackColor = p.goto4.BackColor = kTourGrey;
  Off(p.hand_goto2);
  Off(p.hand_goto4);
}

void GuidedTour::ReferenceStep() {
  auto& manager = project_manager::design_tviews();
  const bool web = state.ClientType != "VB";
  bool undefined = false;
  manager.CheckUndefServerProject(undefined);
  std::string result = "Y";
  if (undefined) {
    Inform(std::string("The Server COM objects referenced from your Client modules, can theoretically reside in "
                       "many different Server projects.") +
           kCrLf +
           (web ? "Before running a Client, the used Server Project References must be set up."
                : "Before a Client EXE can be built, the used Server Project References must be set up.") +
           kCrLf + kCrLf +
           "In the following screen(s), you should recognize the 'Server Package Project' to be your Server "
           "project." +
           kCrLf + "You only need to confirm each screen by pressing OK.");
    SetUpServerReferences(result);
  } else {
    Inform(std::string("The Server Project References are already set up.") + kCrLf + kCrLf +
           "Step 4 will be bypassed.");
  }
  if (result != "Y") {
    Inform(std::string("All Server Project References not set up.") + kCrLf + kCrLf + kNotPerformed);
    return;
  }
  ResetDevelopment();
  Mark(false, 4).FillColor = kTourGreen;
  Info(false, 4).BackColor = kTourGrey;
  if (web) {
    Off(hand_cre_cli);
    Info(false, 5).BackColor = kTourGrey;
    return CompleteClient();
  }
  Over(hand_cre_cli, Info(false, 5));
  Info(false, 5).BackColor = kTourYellow;
  Mark(false, 5).FillColor = kTourYellow;
  HighlightClientBuild();
  client_step_ = 5;
}

void GuidedTour::SetUpServerReferences(std::string& result) {
  auto& manager = project_manager::design_tviews();
  if (forms::Node* branch = manager.tree_design.Find("ServerCOMObjects"); branch && branch->Child()) {
    if (!branch->Expanded()) branch->SetExpanded(true);
    std::vector<std::string> keys;
    for (forms::Node* n = branch->Child()->FirstSibling(); n; n = n->Next()) keys.push_back(n->Key());
    for (const std::string& key : keys) {
      if (forms::Node* n = manager.tree_design.Find(key)) manager.tree_design.SetSelectedItem(n);
      forms::DoEvents();
      manager.PopupAction("COM_OBJECT");
    }
  }
  bool undefined = false;
  manager.CheckUndefServerProject(undefined);
  if (undefined) result = "N";
}

void GuidedTour::CompleteClient() {
  Mark(false, 5).FillColor = kTourGreen;
  BackForm(false, false);
  com_cli_perf.SetEnabled(false);
  DiagramShape("w_depl_cliexe").FillColor = kTourGreen;
  client_built_ = true;
  t_stepinfo_cli.Caption = std::string("Client component successfully built.") + kCrLf +
                           "Press the Back button to request another activity.";
}

void GuidedTour::BuildStep(bool server) {
  Panel p = PanelOf(server);
  const int n = server ? 4 : 5;
  const bool exe = !server || ServerIsExe();
  const std::string kind = exe ? "EXE" : "DLL";
  const std::string what = std::string(server ? "Server " : "Client ") + kind;
  Off(p.hand);
  Pointer(forms::vbHourglass);
  std::string started = "Y";
  const platform::shell::LaunchResult vb = MakeWithVB(kind, started);
  if (started != "Y") {
    Pointer(forms::vbDefault);
    Inform("No " + what + " file is created." + kCrLf + kCrLf + kNotPerformed);
    Over(p.hand, Info(server, n));
    return;
  }
  p.back.SetEnabled(false);
  p.stepinfo.Caption = "Making " + std::string(server ? "Server " : "Client ") + kind + " File...";
  const std::string output = mainwindow::gVsProjectExeDirectory + "\\" + appservices::gVsProject + "M." + kind;
  const bool made = WaitForOutput(p.stepinfo, server ? "w_dev_srvdll" : "w_dev_cliexe", output, vb);
  p.stepinfo.Caption = p.saved_info;
  Pointer(forms::vbDefault);
  p.back.SetEnabled(true);
  if (!made) {
    Inform("Creation of the " + what + " file failed (50 seconds have elapsed)." + kCrLf + kCrLf + kNotPerformed);
    Over(p.hand, Info(server, n));
    return;
  }
  ResetDevelopment();
  Off(p.hand);
  Info(server, n).BackColor = kTourGrey;
  if (!server) return CompleteClient();
  Mark(true, 4).FillColor = kTourGreen;
  BackForm(true, false);
  com_srv_perf.SetEnabled(false);
  DiagramShape("w_depl_srvdll").FillColor = kTourGreen;
  server_built_ = true;
  t_stepinfo_srv.Caption = std::string("Server component successfully built.") + kCrLf +
                           "Press the Back button to request another activity.";
}

void GuidedTour::PanelBack(bool server) {
  Panel p = PanelOf(server);
  const char* who = server ? "Server" : "Client";
  std::string& module = server ? state.ServerModule : state.ClientModule;
  if (p.step == 3) {
    if (forms::MsgBox("Note that the latest created " + std::string(who) + " module " + module +
                          " will be deleted from the Design Database." + kCrLf + kCrLf + "Continue?",
                      forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) != forms::vbYes)
      return;
    DeleteLatestModule(module);
  } else if (p.step == p.steps && !p.built) {
    const std::string kind = !server || ServerIsExe() ? "EXE" : "DLL";
    if (forms::MsgBox("Skip making the " + std::string(who) + " " + kind + " file, are you sure?",
                      forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) != forms::vbYes)
      return;
  }
  frame_first.SetVisible(true);
  frame_first.ZOrder();
  frame_server.SetVisible(false);
  frame_client.SetVisible(false);
  p.stepinfo.Caption = p.saved_info;
  ResetDevelopment();
  if (server) {
    if (!p.built) {
      DiagramShape("w_depl_srvdll").FillColor = server_status_ == "Green" ? kTourGreen : kTourGrey;
      return;
    }
    DiagramShape("w_depl_srvdll").FillColor = kTourGreen;
    const bool client_done = client_status_ == "Green";
    SetActivity("Green", client_done ? "Green" : "Yellow", com_test_run.Enabled());
    if (!client_done && com_create_client.Reachable()) com_create_client.SetFocus();
    return;
  }
  if (!p.built) {
    DiagramShape("w_depl_cliexe").FillColor = client_status_ == "Green" ? kTourGreen : kTourGrey;
    return;
  }
  DiagramShape("w_depl_cliexe").FillColor = kTourGreen;
  SetActivity(server_status_, "Green", true);
  if (com_test_run.Reachable()) com_test_run.SetFocus();
}

void GuidedTour::DeleteLatestModule(const std::string& module) {
  Pointer(forms::vbHourglass);
  const std::string upper = platform::ToUpperAscii(module);
  int rc;
  if (appservices::gVsCurrBuildBlock == "M_TAB") {
    const int slot = mtab::mtbma_ms_AddBufferSlot();
    mtab::mtbma_ms_SetBufferValue("DATA", "qvd_screen_general", "module_name", slot, upper);
    rc = mtab::mtbma_mc_DeleteRecord(slot);
  } else {
    const int slot = stab::stbma_ms_AddBufferSlot();
    stab::stbma_ms_SetBufferValue("DATA", "qvd_screen_general", "module_name", slot, upper);
    rc = stab::stbma_mc_DeleteRecord(slot);
  }
  Pointer(forms::vbDefault);
  appservices::SetStatusText("");
  if (rc == 0 && design::gVsIoStatus != "UNEXP_ERROR") {
    auto& manager = project_manager::design_tviews();
    manager.AskRemoveModule = false;
    manager.PopupAction("REM_MODULE");
    const fs::path dir = platform::ResolvePathNoCase(platform::FromWindowsPath(mainwindow::gVsModulesDirectory));
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = platform::ToUpperAscii(it->path().filename().string());
      if (!it->is_regular_file(ec) || name.rfind(upper, 0) != 0) continue;
      std::error_code rm;
      if (!fs::remove(it->path(), rm) && rm) {
        forms::MsgBox("Error " + std::to_string(rm.value()) +
                          " during delete of generated source code files in directory " + kCrLf +
                          mainwindow::gVsModulesDirectory + ".",
                      forms::vbExclamation, design::gVsAppTitle);
        break;
      }
    }
    return;
  }
  forms::Beep();
  forms::MsgBox("Delete of Design Module " + module + " failed." + kCrLf + appservices::WOLK_SrvErrorText() + kCrLf +
                    kCrLf + "You can reset the Design Database by pressing Initialize Created Demo Application.",
                forms::vbExclamation, design::gVsAppTitle);
}

}  // namespace guide
