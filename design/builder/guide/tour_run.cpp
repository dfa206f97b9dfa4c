// The guided tour's outside programs: the generation request for the one
// module just made (the generator TELMIR), the Visual Basic builds and the
// wait for their output, and the test run of the built client.
#include <chrono>
#include <filesystem>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/appservices/start_aid.h"
#include "design/builder/guide/tour_window.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/project_paths.h"
#include "design/builder/project_files/generation_status.h"
#include "design/builder/project_files/generator_start.h"
#include "design/builder/project_files/registry_lookups.h"
#include "design/builder/project_files/vb_launch.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/tree.h"
#include "platform/shell/windows.h"

namespace guide {

namespace fs = std::filesystem;
namespace forms = platform::forms;

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kQuote[] = "\"";

void Warn(const std::string& text) { forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle); }
void Pointer(int pointer) { forms::Screen().SetMousePointer(pointer); }
fs::path Native(const std::string& windows_path) {
  return platform::ResolvePathNoCase(platform::FromWindowsPath(windows_path));
}
bool Exists(const std::string& windows_path) {
  std::error_code ec;
  return fs::is_regular_file(Native(windows_path), ec);
}
void RemoveQuietly(const std::string& windows_path) {
  std::error_code ec;
  fs::remove(Native(windows_path), ec);
}

}  // namespace

void GuidedTour::ShowGenerationStatus() { project_files::prj_progress().Show(forms::vbModal); }

void GuidedTour::RequestGeneration(const std::string& module, std::string& result) {
  const std::string& modules = mainwindow::gVsModulesDirectory;
  const std::string request = modules + "\\" + appservices::gVsProject + "C.GEN";
  if (project_files::GeneratorRunning()) {
    Warn("Generator already activated.");
    result = "N";
    return;
  }
  RemoveQuietly(request);
  Pointer(forms::vbHourglass);
  appservices::SetStatusText("Preparing Generator for Background Processing...");
  project_files::RemoveFileNoCase(modules, platform::ToUpperAscii(module) + "C.LOG");
  auto& status = project_files::prj_progress();
  status.included_dm.AddItem(module + project_files::kModuleJobMarker);

  project_files::GenerationRequest r;
  r.modules = {module};
  r.dataset = design::gVsDataset;
  r.data_source = design::gVsDataSource;
  r.user = design::gVsDbUser;
  r.user_language = project_files::ReadBaseLanguage().value_or("ENG");
  r.generation_mode = project_manager::design_tviews().opt_sourcecode.Value() ? "OLD" : "NEW";
  r.template_directory = mainwindow::gVsProjectTemplateDirectory + "\\BBLOCK";
  r.server_source = mainwindow::gVsServerDirectory;
  r.server_environment = project_files::ServerEnvironmentCode(design::gVsProjectType, project_files::gVsTpEnvironment);
  r.template_version = design::gVsProjectType == "ClientOnly" && state.ClientType != "VB"
                           ? std::string("VBS20")
                           : project_files::CurrVBversion;
  std::string enable_tp;
  appservices::LookUpDatasetKey(design::gVsDataset, "EnableTp=", enable_tp);
  const bool long_names = platform::Trim(enable_tp) == "Ylong";
  r.task_group_suffix = long_names ? "_TASK_GRP" : "T";
  r.proc_group_suffix = long_names ? "_PROC_GRP" : "P";
  r.project_type = design::gVsProjectType;
  auto give_up = [&](const std::string& message) {
    Pointer(forms::vbDefault);
    Warn(message);
    RemoveQuietly(request);
    appservices::SetStatusText("");
    for (int i = status.included_dm.ListCount() - 1; i >= 0; --i)
      if (status.included_dm.List(i) == module + project_files::kModuleJobMarker) status.included_dm.RemoveItem(i);
    result = "N";
  };
  if (!platform::WriteFileAtomically(platform::FromWindowsPath(request), project_files::RequestFileText(r)))
    return give_up("Error during write in file " + request + ", request interrupted");
  const platform::shell::LaunchResult started = project_files::StartGenerator(modules);
  if (!started.started) return give_up(project_files::GeneratorStartFailure(started));
  // The status window is shown at once; the start waited for the generator
  // to come up.
  status.timer_check.SetEnabled(true);
  appservices::SetStatusText("");
  Pointer(forms::vbDefault);
}

platform::shell::LaunchResult GuidedTour::MakeWithVB(const std::string& kind, std::string& result) {
  const std::string& proj = mainwindow::gVsProjectDirectory;
  const std::string project = appservices::gVsProject;
  const std::string vbp = proj + "\\" + project + "M.VBP";
  {
    std::string value, found;
    project_files::WOLK_EditTextFile("N", vbp, vbp, vbp, "ONE", "SEARCH_INFO", project_files::kTemplateDictReference,
                                     "", value, found);
    if (found == "Y") {
      std::string open;
      project_files::bldrCheckOpenVB(open);
      if (open == "NOT_OPEN") {
        result = "N";
        return {};
      }
    }
  }
  const std::string output = mainwindow::gVsProjectExeDirectory + "\\" + project + "M." + kind;
  const std::string version = project_files::CurrVBversion;
  std::string directory, program;
  if (version == "VB432") {
    directory = appservices::gVsVb432ExeDir;
    program = "\\VB32.EXE";
  } else if (version == "VB5") {
    directory = appservices::gVsVb5ExeDir;
    program = "\\VB5.EXE";
  } else {
    return {};
  }
  if (platform::Trim(directory).empty()) {
    Warn(version == "VB432" ? "The specified location for the VB4 32 bits EXE file is incorrect."
                            : "The specified location for the VB5 EXE file is incorrect.");
    result = "N";
    return {};
  }
  std::string command;
  if (kind == "DLL") {
    command = directory + program + " /MAKEDLL " + kQuote + vbp + kQuote + " " + kQuote + output + kQuote;
  } else if (version == "VB432" || design::gVsProjectType == "ClientOnly") {
    command = directory + program + " /MAKE " + kQuote + vbp + kQuote + " " + kQuote + output + kQuote;
  } else {
    // A server EXE from Visual Basic 5: a copy of the project file of the
    // executable kind.
    const std::string copy = proj + "\\" + project + "N.VBP", work = proj + "\\" + project + "N.TMP";
    RemoveQuietly(copy);
    RemoveQuietly(work);
    const bool copied = project_files::CopyFileOver(vbp, copy);
    std::string value = "Type=OleExe", edited = "N";
    if (copied)
      project_files::WOLK_EditTextFile("Y", copy, work, copy, "ONE", "REPL_LINE", "Type=OleDll", "", value, edited);
    if (edited != "Y") {
      forms::Beep();
      Warn("Error while editing file " + copy);
    } else {
      command = directory + program + " /MAKE " + kQuote + copy + kQuote + " " + kQuote + output + kQuote;
    }
  }
  platform::shell::LaunchResult started;
  // An output left by an earlier build goes before Visual Basic starts: a
  // build that is quick must not have its own output taken away.
  if (!command.empty()) {
    RemoveQuietly(output);
    started = platform::shell::StartCommandLine(command);
  }
  if (!started.started) {
    Warn("Unable to start Visual Basic, EXE file '" + directory + program + "'");
    result = "N";
    return started;
  }
  if (design::gVsProjectType == "ServerOnly")
    if (forms::Node* node = project_manager::design_tviews().tree_design.Find("DM Modules#MakeDLL"))
      node->Image = "MAKE_DLL";
  return started;
}

bool GuidedTour::WaitForOutput(forms::Label& info, const std::string& blinking, const std::string& output,
                               const platform::shell::LaunchResult& vb) {
  bool running = vb.started;
  for (int round = 1; round <= 50; ++round) {
    forms::DoEvents();
    // While Visual Basic runs, a round ends early when it does.
    if (running) {
      if (platform::shell::WaitForExit(vb.pid, std::chrono::milliseconds(1000))) running = false;
    } else {
      forms::Sleep(1000);
    }
    if (Exists(output)) return true;
    if (round == 50) break;
    info.Caption += ".";
    forms::Shape& shape = DiagramShape(blinking);
    shape.FillColor = shape.FillColor == kTourYellow ? kTourGreen : kTourYellow;
  }
  return false;
}

// ---- the test run ------------------------------------------------------------

void GuidedTour::TestRun() {
  if (state.UseMTS) {
    const std::string& p = state.ServerProject;
    const std::string q =
        std::string("You have requested MTS usage in your Server and therefore need to create a Server Package in "
                    "MTS.") +
        kCrLf + "Before you test run your Client:" + kCrLf + kCrLf + "1. Enter the Transaction Server Explorer." +
        kCrLf + "2. Create a new Package by clicking on Packages Installed and select New from the File menu." +
        kCrLf + "    Create an empty package named '" + p + "', which is your project name." + kCrLf +
        "3. Create new components in your '" + p + "' package. Click on Components and select New from the File menu." +
        kCrLf + "    Choose Install new component(s) in the Component Wizard." + kCrLf +
        "    Click Add Files to retrieve your created Server DLL file. Press Finish." + kCrLf +
        "4. Enter the Properties window for each of the new components. Select the Transaction tab and set "
        "Transaction" +
        kCrLf + "    support to 'Requires a transaction'." + kCrLf + "5. Start Microsoft Transaction Server." + kCrLf +
        "    Click the right mouse button from My Computer and select 'Start MSDTC'." + kCrLf + "6. Run the client." +
        kCrLf + "    Note that your database must be set up as a SQLServer datasource '" +
        appservices::DemoMtsDataSource() + "' in the ODBC administrator." + kCrLf + kCrLf + "Continue?";
    if (forms::MsgBox(q, forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) != forms::vbYes) return;
  }
  Pointer(forms::vbHourglass);
  std::string result = "N";
  if (state.ClientType != "VB")
    TestRunWebClient(result);
  else
    StartClientExe(result);
  if (result == "Y") ResetDevelopment();
  Pointer(forms::vbDefault);
}

std::string GuidedTour::ClientArguments() const {
  using namespace project_files;
  auto placement = [](const std::string& mode) -> std::string {
    return mode == "0" ? "OFF" : mode == "1" ? "TOP" : mode == "2" ? "BOTTOM" : "";
  };
  std::string args = ToolTips + "," + ODBCType +
                     (CurrMware == "ODBC" ? ",Application Login (ODBC)," : ",Application Login (TP),") +
                     (state.UseMTS ? appservices::DemoMtsUserName() : design::gVsDbUser) + "," +
                     design::gVsServerName + "," + design::gVsDataSource + ",";
  if (const std::string t = placement(TbarMode); !t.empty()) args += t + ",";
  args += placement(SbarMode);
  return args;
}

void GuidedTour::StartClientExe(std::string& result) {
  const std::string command = mainwindow::gVsProjectExeDirectory + "\\" + state.ClientProject + "M.EXE " +
                              ClientArguments();
  Pointer(forms::vbDefault);
  forms::MsgBox(std::string("The Client EXE will now be started.") + kCrLf + kCrLf +
                    "Please wait until you have entered the Client application.",
                forms::vbInformation, design::gVsAppTitle);
  Pointer(forms::vbHourglass);
  if (project_files::StartCommand(command)) {
    result = "Y";
    return;
  }
  forms::MsgBox("Unable to start the Client Executable.", forms::vbExclamation, design::gVsAppTitle);
  result = "N";
}

void GuidedTour::TestRunWebClient(std::string& result) {
  result = "N";
  std::string file;
  try {
    find_file.CancelError = true;
    find_file.DialogTitle = "Select Web Client to Test Run";
    find_file.DefaultExt = "htm";
    find_file.Filter = "*.htm";
    find_file.FileName = "*.htm";
    find_file.InitDir = mainwindow::gVsModulesDirectory;
    find_file.ShowOpen();
    file = find_file.FileName;
  } catch (const forms::RuntimeError&) {
    return;
  }
  int found = 0;
  std::string program;
  project_files::bldrGetBrowserPath(found, program);
  if (found != -1) {
    forms::MsgBox("Unable to locate the path for the Internet Explorer executable.", forms::vbOKOnly,
                  design::gVsAppTitle);
    return;
  }
  Pointer(forms::vbDefault);
  forms::MsgBox("Internet Explorer will now be started with the file " + file + "." + kCrLf + kCrLf +
                    "Please wait until you have entered Internet Explorer.",
                forms::vbInformation, design::gVsAppTitle);
  Pointer(forms::vbHourglass);
  if (!project_files::StartCommand(program + " " + kQuote + file + kQuote)) {
    forms::MsgBox("Unable to start Internet Explorer with the file " + file + ".", forms::vbOKOnly,
                  design::gVsAppTitle);
    return;
  }
  result = "Y";
}

}  // namespace guide
