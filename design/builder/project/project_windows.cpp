#include "design/builder/project/project_windows.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "design/builder/appservices/app_state.h"
#include "design/builder/guide/tour_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/project/file_steps.h"
#include "design/builder/project/server_files.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/project_settings.h"
#include "design/builder/project_files/recent_projects.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/common/text_services.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"

namespace project {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using appservices::gVsProject;

std::function<void(const std::string&)> gSelProjOption;

namespace {

std::string ProjectDir() { return project_files::Directories().project; }
std::string DatasetName() { return platform::ToUpperAscii(platform::Trim(design::gVsDataset)); }

void Pointer(int pointer) { forms::Screen().SetMousePointer(pointer); }

void ExclaimBeep(const std::string& text) {
  forms::Beep();
  Exclaim(text);
}

// Alt + `letter` opens the Guide Me window with `guide_id`, as a click on
// the window's Guide Me panel does.
void WireGuide(forms::Form& form, forms::Panel3D& panel, int letter, const std::string& guide_id) {
  form.KeyPreview = true;
  form.KeyDown += [letter, guide_id](int& key, int shift) {
    if (key == letter && (shift & forms::vbAltMask) && appservices::gShowGuideModal)
      appservices::gShowGuideModal(guide_id);
  };
  panel.Click += [guide_id] {
    if (appservices::gShowGuideModal) appservices::gShowGuideModal(guide_id);
  };
}

std::string TypeWords(const std::string& type) {
  if (type == "ClientOnly") return " (Client Only)";
  if (type == "ServerOnly") return " (Server Only)";
  return "";
}

}  // namespace

std::vector<std::string> AvailableProjects() {
  std::vector<std::string> names;
  const std::string dir = ProjectDir();
  if (dir.empty()) return names;
  const fs::path native =
      platform::ResolvePathNoCase(platform::IsWindowsStylePath(dir) ? platform::FromWindowsPath(dir) : fs::path(dir));
  std::error_code ec;
  for (fs::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    const std::string lower = platform::ToLowerAscii(file);
    if (lower.size() > 5 && lower.compare(lower.size() - 5, 5, "m.vbp") == 0 && it->is_regular_file(ec))
      names.push_back(platform::ToUpperAscii(file.substr(0, file.size() - 5)));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void SetMainCaption(const std::string& rest) {
  forms::MdiForm* frame = appservices::gVoMdiFrame;
  if (!frame) return;
  const auto bracket = frame->Caption.find(']');
  frame->Caption = (bracket == std::string::npos ? std::string() : frame->Caption.substr(0, bracket + 1)) + rest;
}

// ---- Select Project -------------------------------------------------------

SelProject::SelProject() : Form("sel_project") {
  for (forms::OptionButton* o : {&opt_recent, &opt_other, &opt_new}) o->SetContainer(&frame_choice);
  LoadEvent += [this] {
    Caption = "PRAVIK, Select Project";
    opt_recent.Caption = "Open Recent Project";
    opt_other.Caption = "Open Other Project";
    opt_new.Caption = "New Project";
    com_ok.Caption = "OK";
    com_ok.Default = true;
    com_cancel.Caption = "&Cancel";
    com_cancel.Cancel = true;
    com_hint.Caption = "&Hint";
    com_aid.Caption = "Start &Aid";
    appservices::CentreOnScreen(*this);
    opt_recent.SetValue(true);
    avail_proj.Clear();
    for (int i = 1; i <= 5; ++i) {
      auto* item = appservices::gVoMdiFrame ? dynamic_cast<forms::MenuItem*>(appservices::gVoMdiFrame->Find(
                                                  "project" + std::to_string(i) + "_item"))
                                            : nullptr;
      if (item && item->Caption.size() > 3) {
        avail_proj.AddItem(item->Caption.substr(3));
        avail_proj.SetListIndex(0);
      }
    }
    if (avail_proj.ListCount() == 0) {
      // With no recent project "Open Recent Project" stays chosen, disabled:
      // OK then makes no choice until the user picks one of the others.
      opt_recent.SetEnabled(false);
      avail_proj.SetEnabled(false);
    }
  };
  opt_recent.Click += [this] { avail_proj.SetEnabled(true); };
  opt_other.Click += [this] { avail_proj.SetEnabled(false); };
  opt_new.Click += [this] { avail_proj.SetEnabled(false); };
  com_ok.Click += [this] {
    std::string choice;
    if (opt_new.Value())
      choice = "NEW";
    else if (opt_other.Value())
      choice = "OTHER";
    else if (opt_recent.Value() && avail_proj.ListIndex() >= 0 && avail_proj.ListIndex() <= 4)
      choice = "RECENT" + std::to_string(avail_proj.ListIndex() + 1);
    if (!choice.empty() && gSelProjOption) gSelProjOption(choice);
    Unload();
  };
  com_cancel.Click += [this] { Unload(); };
  com_hint.Click += [] {
    Inform(std::string("In PRAVIK you work with Visual Basic projects.") + kCrLf +
           "You can create a new project or open a project earlier defined with PRAVIK." + kCrLf +
           "These options are also available from the File menu in PRAVIK, Builder.");
  };
  com_aid.Click += [] {
    if (appservices::gShowWorkflowStartAid) appservices::gShowWorkflowStartAid();
  };
  KeyPreview = true;
  KeyDown += [](int& key, int) {
    if (key == forms::vbKeyF1) appservices::glo_showHelpTopic("select_proj");
  };
}

// ---- New Project ------------------------------------------------------------

NewProject::NewProject() : Form("new_project") {
  // The layout (twips): the three fields with their labels, the version and
  // type frames side by side, the MTS switch, the middleware frame with the
  // TP environment, its information, the buttons.
  SetClientSize(7440, 6480);
  const std::pair<forms::Label*, forms::TextBox*> fields[] = {
      {&t_project_name, &project_name}, {&t_proj_description, &proj_description}, {&t_proj_title, &proj_title}};
  int top = 120;
  for (auto [label, field] : fields) {
    label->Move(120, top + 30, 1440, 255);
    field->Move(1680, top, 5640, 315);
    top += 420;
  }
  t_project_name.Caption = "Name:";
  t_proj_description.Caption = "Description:";
  t_proj_title.Caption = "Title:";
  frame_vbversion.Move(120, 1440, 3540, 1200);
  frame_projtype.Move(3780, 1440, 3540, 1200);
  for (forms::OptionButton* o : {&opt_vb3, &opt_vb4, &opt_vb432, &opt_vb5, &opt_vbs}) o->SetContainer(&frame_vbversion);
  for (forms::OptionButton* o : {&opt_clientonly, &opt_clientserver, &opt_serveronly})
    o->SetContainer(&frame_projtype);
  for (forms::OptionButton* o : {&opt_mware_odbc, &opt_mware_pelx}) o->SetContainer(&frame_mware);
  // The two versions never shown lie under the first.
  for (forms::OptionButton* o : {&opt_vb3, &opt_vb4}) o->Move(120, 300, 3240, 255);
  top = 300;
  for (forms::OptionButton* o : {&opt_vb432, &opt_vb5, &opt_vbs}) o->Move(120, top, 3240, 255), top += 280;
  top = 300;
  for (forms::OptionButton* o : {&opt_clientonly, &opt_clientserver, &opt_serveronly}) o->Move(120, top, 3240, 255), top += 280;
  chk_useMTS.Move(120, 2760, 7200, 255);
  com_mts.Move(120, 3090, 3600, 345);
  frame_mware.Move(120, 3540, 7200, 1020);
  opt_mware_odbc.Move(120, 300, 6960, 255);
  opt_mware_pelx.Move(120, 620, 2400, 255);
  tp_env.SetContainer(&frame_mware);
  tp_env.Move(2640, 580, 4440, 315);
  t_tpinfo.Move(120, 4680, 7200, 1020);
  t_tpinfo.WordWrap = true;
  top = 5880;
  int left = 120;
  for (forms::CommandButton* b : {&com_ok, &com_cancel, &com_mdiopt}) b->Move(left, top, 1200, 375), left += 1320;
  // Help takes the place of the MDI form options, hidden as the window loads.
  com_helpF1.Move(com_mdiopt.Left, top, 1200, 375);
  com_odbcopt.Move(left, top, 2040, 375);
  com_guide.Move(6240, top, 1080, 375);
  LoadEvent += [this] {
    Caption = "New Project";
    frame_vbversion.Caption = "Code Template Version";
    opt_vb3.Caption = "VB3";
    opt_vb4.Caption = "VB4, 16 bit controls";
    opt_vb3.SetVisible(false);
    opt_vb4.SetVisible(false);
    opt_vb432.Caption = "VB4, 32 bit controls";
    opt_vb5.Caption = "VB5";
    opt_vbs.Caption = "HTML && VBScript";
    frame_projtype.Caption = "Project Type";
    opt_clientonly.Caption = "Client Only";
    opt_clientserver.Caption = "Client And Server";
    opt_serveronly.Caption = "Server Only";
    chk_useMTS.Caption = "Compile for the use of MTS, Microsoft Transaction Server";
    com_mts.Caption = "M&TS Implementation Information...";
    frame_mware.Caption = "Runtime MiddleWare Options";
    opt_mware_odbc.Caption = "ODBC (optionally with MTS, Microsoft Transaction Server)";
    opt_mware_pelx.Caption = "Other TP Monitors";
    tp_env.Style = 2;
    com_odbcopt.Caption = "&ODBC Server Options...";
    com_mdiopt.Caption = "&MDIform Options...";
    com_ok.Caption = "Save";
    com_cancel.Caption = "&Cancel";
    com_cancel.Tag = "com_cancel";
    com_cancel.Cancel = true;
    com_helpF1.Caption = "He&lp";
    com_guide.Caption = "Guide Me";

    PreviousProject = gVsProject;
    appservices::CentreOnScreen(*this);
    opt_serveronly.SetValue(true);
    opt_mware_odbc.SetValue(true);
    opt_vb5.SetValue(true);
    std::string enable_tp;
    if (appservices::LookUpDatasetKey(DatasetName(), "EnableTp=", enable_tp) != "Y") enable_tp.clear();
    project_name.SetText("");
    proj_description.SetText("");
    proj_title.SetText("");
    project_files::ODBCType = "ODBCdrvVNX";
    project_files::TbarMode = "1";
    project_files::SbarMode = "2";
    project_files::ToolTips = "Y";
    com_odbcopt.SetEnabled(false);
    FirstTpProject = "N";
    t_tpinfo.Caption.clear();
    chk_useMTS.SetValue(forms::vbUnchecked);
    chk_useMTS.SetEnabled(true);
    com_mts.SetEnabled(false);
    if (enable_tp != "Y" && enable_tp != "Ylong") {
      project_files::gVsTpEnvironment.clear();
      opt_mware_pelx.SetEnabled(false);
      tp_env.SetEnabled(false);
    } else {
      opt_mware_pelx.SetEnabled(true);
      tp_env.SetEnabled(true);
      tp_env.Clear();
      for (const char* text : project_files::TpEnvironmentTexts()) tp_env.AddItem(text);
      tp_env.SetListIndex(0);
      bool found = false;
      std::string file;
      const std::string env = DatasetTpEnvironment(found, file);
      if (found && TpEnvironmentIndex(env) >= 0) {
        tp_env.SetListIndex(TpEnvironmentIndex(env));
        tp_env.SetEnabled(false);
        if (platform::Trim(project_files::gVsTpEnvironment).empty()) project_files::gVsTpEnvironment = env;
      } else if (found) {
        project_files::gVsTpEnvironment.clear();
        tp_env.SetListIndex(0);
        Exclaim("'TPEnvironment' invalid in the Dataset setup file '" + file + "'. Project can not be defined.");
        com_ok.SetEnabled(false);
        tp_env.SetEnabled(false);
      } else {
        FirstTpProject = "Y";
        opt_mware_odbc.SetEnabled(false);
        opt_mware_odbc.SetValue(false);
        opt_mware_pelx.SetValue(true);
        opt_clientonly.SetEnabled(false);
        Inform(std::string("Your Dataset is set up for TP usage.") + kCrLf + kCrLf +
               "Since this is the first project to be defined in the dataset, a TP environment must be chosen." +
               kCrLf +
               "The ODBC option will therefore be disabled during project definition, but will be enabled again "
               "for the next project you define." +
               kCrLf + kCrLf + "You can always choose the ODBC option in 'Project Options' after defining the project.");
      }
    }
    com_mdiopt.SetVisible(false);
    com_helpF1.Left = com_mdiopt.Left;
    com_helpF1.Top = com_mdiopt.Top;
    PresetForTour();
  };
  Activate += [this] {
    if (!com_ok.Enabled() && com_cancel.Caption == "&Cancel") Unload();
  };

  opt_vb432.Click += [this] {
    opt_clientserver.SetEnabled(true);
    opt_serveronly.SetEnabled(true);
  };
  opt_vb5.Click += [this] {
    if (opt_clientserver.Value()) opt_serveronly.SetValue(true);
    opt_clientserver.SetEnabled(false);
    opt_serveronly.SetEnabled(true);
  };
  opt_vbs.Click += [this] {
    if (!opt_clientonly.Value()) opt_clientonly.SetValue(true);
    opt_clientserver.SetEnabled(false);
    opt_serveronly.SetEnabled(false);
  };
  opt_clientserver.Click += [this] {
    chk_useMTS.SetValue(forms::vbUnchecked);
    chk_useMTS.SetEnabled(false);
    com_mts.SetEnabled(false);
  };
  auto mts_allowed = [this] {
    chk_useMTS.SetEnabled(true);
    if (chk_useMTS.Value() == forms::vbUnchecked) com_mts.SetEnabled(false);
  };
  opt_clientonly.Click += mts_allowed;
  opt_serveronly.Click += mts_allowed;
  chk_useMTS.Click += [this] { com_mts.SetEnabled(chk_useMTS.Value() == forms::vbChecked); };
  tp_env.Click += [this] { t_tpinfo.Caption = TpEnvironmentInfo(TpEnvironmentIndex(tp_env.Text())); };
  com_mts.Click += [this] { ShowMtsInformation(); };

  project_name.Change += [this] {
    const int caret = project_name.SelStart();
    const std::string upper = platform::ToUpperText(project_name.Text());
    if (upper != project_name.Text()) {
      project_name.SetText(upper);
      project_name.SetSelStart(caret);
    }
  };
  project_name.LostFocus += [this] { NameLeft(); };
  com_ok.Click += [this] { Save(); };
  com_cancel.Click += [this] { CloseWindow(); };
  appservices::WireHelpKeys(*this, com_helpF1, project_name, "new_proj");
  WireGuide(*this, com_guide, 'G', "NEW_PROJECT");
}

std::string NewProject::Version() const {
  if (opt_vb3.Value()) return "VB3";
  if (opt_vb4.Value()) return "VB4";
  if (opt_vb432.Value()) return "VB432";
  return "VB5";
}

std::string NewProject::Type() const {
  if (opt_clientonly.Value()) return "ClientOnly";
  if (opt_serveronly.Value()) return "ServerOnly";
  return "ClientAndServer";
}

ProjectSpec NewProject::Spec() const {
  ProjectSpec s;
  s.name = project_name.Text();
  s.title = proj_title.Text();
  s.description = proj_description.Text();
  s.version = Version();
  s.type = Type();
  s.odbc = opt_mware_odbc.Value();
  s.tp_env = tp_env.Text();
  s.mts = chk_useMTS.Value() == forms::vbChecked;
  return s;
}

void NewProject::NameLeft() {
  forms::Control* to = forms::ActiveControl();
  if (to && (to->Tag == "com_cancel" || to->name() == "com_guide" || to->name() == "com_helpF1")) return;
  const std::string name = design::WOLK_ReplaceSymbol(project_name.Text(), " ", "");
  project_name.SetText(name);
  std::string refusal;
  if (name.empty())
    refusal = "Project Name is mandatory.";
  else if (platform::ToUpperAscii(name) == DatasetName())
    refusal = "Project Name must differ from the dataset name.";
  if (!refusal.empty()) {
    ExclaimBeep(refusal);
    project_name.SetText("");
    project_name.SetFocus();
    return;
  }
  if (SafeFileName(name) &&
      (CanOpen(ProjectDir() + "\\" + name + "M.MAK") || CanOpen(ProjectDir() + "\\" + name + "M.VBP"))) {
    ExclaimBeep("Project already defined");
    project_name.SetFocus();
  }
}

void NewProject::Save() {
  const std::string name = design::WOLK_ReplaceSymbol(project_name.Text(), " ", "");
  project_name.SetText(name);
  auto refuse = [](forms::Control& field, const std::string& text) {
    ExclaimBeep(text);
    try {
      field.SetFocus();
    } catch (const forms::RuntimeError&) {
    }
  };
  if (name.empty()) return refuse(project_name, "Project Name is mandatory.");
  std::string ok;
  design::dict_chkIdentifier(name, ok);
  if (ok == "N")
    return refuse(project_name, std::string("Illegal Project Name.") + kCrLf + kCrLf + "Use only A-Z, 0-9 and _." +
                                    kCrLf + "First character must be A-Z." + kCrLf + "Avoid _ as last charcter.");
  // An existing project is never written over, also when the name field was
  // not left before Save.
  if (CanOpen(ProjectDir() + "\\" + name + "M.MAK") || CanOpen(ProjectDir() + "\\" + name + "M.VBP"))
    return refuse(project_name, "Project already defined");
  if (platform::Trim(proj_description.Text()).empty())
    return refuse(proj_description, "Description is mandatory.");
  if (proj_description.Text().find('"') != std::string::npos)
    return refuse(proj_description, "Description may not contain \".");
  if (platform::Trim(proj_title.Text()).empty()) return refuse(proj_title, "Title is mandatory.");

  const ProjectSpec spec = Spec();
  if (spec.type != "ClientOnly" &&
      (!platform::Trim(project_files::gVsTpEnvironment).empty() || FirstTpProject == "Y")) {
    if (FirstTpProject == "Y" &&
        forms::MsgBox("You have chosen TP environment '" + tp_env.Text() +
                          "', which will become the only TP option for this Dataset.",
                      forms::vbOKCancel | forms::vbInformation, design::gVsAppTitle) == forms::vbCancel)
      return;
    if (MakeServerFiles(name, tp_env.Text(), spec.version, *this) == "N") return;
  }
  const bool web = opt_vbs.Value();
  if (web) opt_vb5.SetValue(true);
  ProjectSpec files = Spec();
  Pointer(forms::vbHourglass);
  appservices::SetStatusText(files.version == "VB3" ? "Creating Project MAK File..." : "Creating Project VBP File...");
  ProgressBlack();
  Progress(0);
  std::string result = "Y";
  if (!CanOpen(ProjectDir() + "\\" + DatasetName() + "Y.VBP")) result = MakeDictObjectProject(files);
  if (result == "Y") result = CreateVBProjectFile(files);
  if (result == "Y") {
    appservices::SetStatusText("Creating Project MDIform FRM File...");
    result = MakeMainFormFile(files);
  }
  if (web) {
    opt_vbs.SetValue(true);
    if (result == "Y") {
      const std::string frm = ProjectDir() + "\\" + name + "M.FRM";
      result = Edit("Y", frm, ProjectDir() + "\\" + name + "M.TMP", frm, "ONE", "REPL_ENDOF_LINE",
                    "Const CurrVBversion = ", "", "\"VBS20\"");
    }
  }
  appservices::HideProgress();
  Pointer(forms::vbDefault);
  if (result != "Y") return;
  appservices::SetStatusText("Completed");
  com_cancel.Caption = "&Close";
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &project_name, &proj_description, &proj_title, &opt_mware_odbc, &opt_mware_pelx, &opt_clientonly,
           &opt_clientserver, &opt_serveronly, &com_ok})
    c->SetEnabled(false);
  CloseWindow();
}

void NewProject::CloseWindow() {
  if (com_cancel.Caption == "&Close") {
    SetMainCaption(", Current Project= " + gVsProject);
    if (!platform::Trim(PreviousProject).empty() && project_files::gWriteGenList)
      project_files::gWriteGenList(PreviousProject);
    design::gVsProjectType = Type();
    if (forms::MdiForm* frame = appservices::gVoMdiFrame) frame->Caption += TypeWords(design::gVsProjectType);
    project_files::gVsClientKind = opt_vbs.Value() ? "VBS20" : "VB";
    project_files::SetProjectCommands();
    project_files::CurrMware = opt_mware_odbc.Value() ? std::string("ODBC") : tp_env.Text();
    if (FirstTpProject == "Y") project_files::gVsTpEnvironment = tp_env.Text();
    project_files::CurrVBversion = opt_vb432.Value() ? "VB432" : "VB5";
    project_files::gVsProjectFileKind = "VBP";
    ReportToTour();
    std::string result;
    project_files::bldrUpdateRecentProjects(result);
    appservices::WOLK_SetToolbarImages();
  } else {
    gVsProject = PreviousProject;
  }
  appservices::SetStatusText("");
  Unload();
}

// While the guided tour runs, the window makes the tour's project: kind,
// name, description and version are preset from the tour's options.
void NewProject::PresetForTour() {
  guide::TourState* tour = guide::RunningTour();
  if (!tour || (tour->ProjectType != "ServerOnly" && tour->ProjectType != "ClientOnly")) return;
  const bool server = tour->ProjectType == "ServerOnly";
  (server ? opt_serveronly : opt_clientonly).SetValue(true);
  project_name.SetText(server ? "MYSERVERPROJ1" : "MYCLIENTPROJ1");
  proj_description.SetText(server ? "My Server Project" : "My Client Project");
  proj_title.SetText(server ? "My Server Project" : "My Client Project");
  chk_useMTS.SetValue(tour->UseMTS ? forms::vbChecked : forms::vbUnchecked);
  chk_useMTS.SetEnabled(false);
  if (!server && tour->ClientType == "WEB")
    opt_vbs.SetValue(true);
  else if (!server)
    (tour->VBVersion == "VB432" ? opt_vb432 : opt_vb5).SetValue(true);
  else if (tour->ClientType == "WEB")
    opt_vb5.SetValue(true);
  if (!server || tour->ClientType == "WEB")
    for (forms::OptionButton* o : {&opt_vb432, &opt_vb5, &opt_vbs}) o->SetEnabled(false);
}

// The project made for the guided tour goes back to it.
void NewProject::ReportToTour() {
  guide::TourState* tour = guide::RunningTour();
  if (!tour) return;
  if (tour->ProjectType == "ServerOnly") {
    tour->ServerProject = gVsProject;
    tour->UseMTS = chk_useMTS.Value() == forms::vbChecked;
    tour->VBVersion = opt_vb432.Value() ? "VB432" : "VB5";
  } else if (tour->ProjectType == "ClientOnly") {
    tour->ClientProject = gVsProject;
  }
}

void NewProject::ShowMtsInformation() {
  const std::string n = project_name.Text();
  std::string text;
  auto add = [&text](const std::string& line) { text += (text.empty() ? "" : kCrLf) + line; };
  if (opt_serveronly.Value()) {
    add("In order to implement MTS usage in your Server, you need to create a Server DLL file (doubleclick 'Make "
        "Server DLL File' in the Project Manager).");
    add("When the Server DLL file is created, do the following:");
    add("");
    add("1. Enter the Transaction Server Explorer.");
    add("2. Create a new Package by clicking on Packages Installed and select New from the File menu.");
    add("    Create an empty package named '" + n + "', which is your project name.");
    add("3. Create new components in your '" + n + "' package. Click on Components and select New from the File menu.");
    add("    Choose Install new component(s) in the Component Wizard.");
    add("    Click Add Files to retrieve your created Server DLL file. Press Finish.");
    add("4. Enter the Properties window for each of the new components. Select the Transaction tab and set "
        "Transaction");
    add("    support to 'Requires a transaction'.");
    add("5. Start Microsoft Transaction Server.");
    add("    Click the right mouse button from My Computer and select 'Start MSDTC'.");
    add("6. Run the client. Use the Client EXE file created by PRAVIK for the Client project.");
  } else if (opt_clientonly.Value()) {
    add("In order to implement MTS in your application, you need to create a Server DLL file for each Server package "
        "referenced from your Client project:");
    add("");
    add("1. Open the Server project in PRAVIK corresponding to the referenced Server package.");
    add("2. Set up the project for MTS usage. Doubleclick 'Project Options' in the Project Manager.");
    add("3. Create a Server DLL file by doubleclicking 'Make Server DLL File' in the Project Manager.");
    add("");
    add("When the necessary Server DLL files are created, they must be installed in the Microsoft Transaction "
        "Explorer.");
    add("Please refer to help information available from 'MTS Implementation Information' in ServerOnly projects.");
    add("");
    add("To run your application in the MTS environment after having installed the Server packages:");
    add("");
    add("1. Start Microsoft Transaction Server from the Transaction Explorer.");
    add("    Click the right mouse button from My Computer and select 'Start MSDTC'.");
    add("2. Run the client. Use the Client EXE file created by PRAVIK (select 'Make VB EXE file' in the Project "
        "menu).");
  } else {
    return;
  }
  Inform(text);
}

// ---- Open and Delete Project -------------------------------------------------

ProjectListWindow::ProjectListWindow(std::string name, forms::CommandButton& action, bool with_type)
    : Form(std::move(name)), action_(action), with_type_(with_type) {
  LoadEvent += [this] {
    t_curr_path.Caption = "Project Directory:";
    t_avail_proj.Caption = "Available Projects:";
    com_close.Caption = "&Close Window";
    com_close.Cancel = true;
    com_helpF1.Caption = "He&lp";
    com_guide.Caption = "Guide Me";
    appservices::CentreOnScreen(*this);
    Pointer(forms::vbHourglass);
    curr_path.Caption = appservices::WOLK_WrapPath(ProjectDir());
    avail_proj.Clear();
    for (const std::string& p : AvailableProjects()) avail_proj.AddItem(p);
    if (avail_proj.ListCount() > 0) {
      action_.SetEnabled(true);
      avail_proj.SetListIndex(0);
    } else {
      action_.SetEnabled(false);
      choosen_proj.Caption = "No Projects found";
    }
    Pointer(forms::vbDefault);
  };
  avail_proj.Click += [this] { ShowDetails(); };
  com_close.Click += [this] { Unload(); };
}

std::string ProjectListWindow::Selected() const {
  const int i = avail_proj.ListIndex();
  return i >= 0 && i < avail_proj.ListCount() ? avail_proj.List(i) : std::string();
}

void ProjectListWindow::ShowDetails() {
  const std::string p = Selected();
  if (p.empty()) return;
  const std::string frm = ProjectDir() + "\\" + p + "M.FRM";
  std::string text = platform::ToUpperAscii(p) + ", ";
  std::string descr;
  const bool found = RestOfLine(frm, "ProjDescr = ", descr);
  if (found)
    text += descr.size() >= 2 ? descr.substr(1, descr.size() - 2) : std::string();
  else
    text += "Unable to find ProjDescr in file " + frm;
  std::string type;
  if (with_type_ && found && RestOfLine(frm, "ProjectType = ", type)) {
    type = type.size() >= 2 ? type.substr(1, type.size() - 2) : std::string();
    if (type == "ClientAndServer")
      text += " (Client And Server)";
    else
      text += TypeWords(type);
  }
  choosen_proj.Caption = text;
}

OpenProj::OpenProj() : ProjectListWindow("open_proj", com_open, true) {
  LoadEvent += [this] {
    Caption = "Open Project";
    com_open.Caption = "&Open Project";
    com_open.Default = true;
  };
  com_open.Click += [this] { OpenSelected(); };
  avail_proj.DblClick += [this] {
    ShowDetails();
    OpenSelected();
  };
  appservices::WireHelpKeys(*this, com_helpF1, com_close, "open_proj");
  WireGuide(*this, com_guide, 'M', "OPEN_PROJECT");
}

std::string OpenProject(std::string& p) {
  Pointer(forms::vbHourglass);
  struct NormalPointer {
    ~NormalPointer() { Pointer(forms::vbDefault); }
  } normal;
  const std::string name = p;
  const std::string vbp = ProjectDir() + "\\" + name + "M.VBP";
  if (!SafeFileName(name) || !CanOpen(vbp)) {
    ExclaimBeep("Can not open project file " + vbp);
    return "OPEN";
  }
  std::string status;
  project_files::bldrReadProjectSettings(p, status);
  const std::string frm = ProjectDir() + "\\" + name + "M.FRM";
  if (status == "OPEN") ExclaimBeep("Can not open project file " + frm);
  if (status == "CURR") ExclaimBeep("CurrMware not found or invalid in file " + frm);
  if (status == "V21") ExclaimBeep("This is a version 2.1 project and requires the use of VNXFENOLT version 2.1.");
  if (status == "TPENV") ExclaimBeep(p);
  if (!status.empty()) return status;
  project_files::gVsProjectFileKind = "VBP";
  gVsProject = name;
  SetMainCaption(", Current Project = " + name + TypeWords(design::gVsProjectType));
  std::string result;
  project_files::bldrUpdateRecentProjects(result);
  appservices::WOLK_SetToolbarImages();
  return "";
}

void OpenProj::OpenSelected() {
  std::string p = Selected();
  if (p.empty()) return;
  if (p == gVsProject) return Exclaim("Project already open.");
  if (OpenProject(p).empty()) Unload();
}

DelProj::DelProj() : ProjectListWindow("del_proj", com_delete, false) {
  LoadEvent += [this] {
    Caption = "Delete Project";
    com_delete.Caption = "&Delete Project";
  };
  com_delete.Click += [this] { DeleteSelected(); };
  appservices::WireHelpKeys(*this, com_helpF1, com_close, "del_proj");
  WireGuide(*this, com_guide, 'G', "DEL_PROJECT");
}

void DelProj::DeleteProject(const std::string& p_project, std::string& p_ok) {
  p_ok = "N";
  if (!SafeFileName(p_project)) {
    Exclaim("Illegal Project Name '" + p_project + "'.");
    return;
  }
  const std::string pd = ProjectDir();
  const std::string vbp = pd + "\\" + p_project + "M.VBP", frm = pd + "\\" + p_project + "M.FRM";
  bool found = false;
  std::string setup_file;
  std::string env = DatasetTpEnvironment(found, setup_file);
  // The project's own type decides whether it has server files.
  std::string own_type;
  if (RestOfLine(frm, "ProjectType = ", own_type) && own_type == "\"ClientOnly\"") env.clear();
  const std::string question =
      !env.empty() ? "Delete file " + std::string(kCrLf) + "'" + vbp + "', " + kCrLf + "'" + frm + "'" + kCrLf +
                         " and all Server TP command/build files for the project ?"
                   : "Delete file " + std::string(kCrLf) + "'" + vbp + "' and " + kCrLf + "'" + frm + "' ?";
  if (forms::MsgBox(question, forms::vbYesNo, design::gVsAppTitle) != forms::vbYes) return;
  std::string outcome = "Y";
  auto remove = [&outcome](const std::string& file) {
    if (!RemoveFile(file)) {
      Plain("Error during delete of file " + file);
      outcome = "N";
    }
  };
  remove(frm);
  remove(vbp);
  RemoveFile(pd + "\\" + p_project + "M.FRX");
  for (const std::string& file : ServerFilesOf(p_project, env)) remove(file);

  // The recent-project list without the project.
  forms::MdiForm* frame = appservices::gVoMdiFrame;
  auto item = [frame](int k) {
    return frame ? dynamic_cast<forms::MenuItem*>(frame->Find("project" + std::to_string(k) + "_item")) : nullptr;
  };
  int at = 0;
  for (int k = 1; k <= 5 && !at; ++k)
    if (forms::MenuItem* m = item(k); m && m->Caption.size() > 3 && m->Caption.substr(3) == p_project) at = k;
  if (at) {
    for (int k = at; k <= 5; ++k) {
      forms::MenuItem* m = item(k);
      if (!m) continue;
      forms::MenuItem* next = k < 5 ? item(k + 1) : nullptr;
      const std::string rest = next && next->Caption.size() > 3 ? next->Caption.substr(3) : std::string();
      m->Caption = "&" + std::to_string(k) + " " + rest;
    }
    const std::string settings = appservices::SettingsFile(), work = appservices::SettingsWorkFile();
    for (int k = 1; k <= 5; ++k) {
      forms::MenuItem* m = item(k);
      const std::string value = m && m->Caption.size() > 3 ? m->Caption.substr(3) : std::string();
      Edit("Y", settings, work, settings, "ONE", "REPL_ENDOF_LINE", DatasetName() + "PROJ" + std::to_string(k) + "=",
           "", value);
    }
  }
  p_ok = outcome;
}

void DelProj::DeleteSelected() {
  const std::string p = Selected();
  if (p.empty()) return;
  const bool open = p == gVsProject;
  if (open && forms::MsgBox("This is the Current Project, delete ?", forms::vbYesNo, design::gVsAppTitle) != forms::vbYes)
    return;
  std::string ok;
  DeleteProject(p, ok);
  if (ok != "Y") return;
  if (open) {
    gVsProject.clear();
    design::gVsProjectType.clear();
    appservices::WOLK_SetToolbarImages();
    SetMainCaption("");
    Pointer(forms::vbHourglass);
    auto& manager = project_manager::design_tviews();
    if (manager.FormLoaded()) manager.RefreshNavigator();
    Pointer(forms::vbDefault);
  }
  const int i = avail_proj.ListIndex();
  if (i >= 0) avail_proj.RemoveItem(i);
  if (avail_proj.ListCount() > 0) {
    avail_proj.SetListIndex(0);
  } else {
    com_delete.SetEnabled(false);
    choosen_proj.Caption = "No Projects found";
  }
}

}  // namespace project
