// The Visual Basic and web tools of the main window: the three Visual Basic
// launchers and the Project menu's Open Visual Basic, Make VB EXE File and
// Run VB EXE File, and OpenRunHtmFile behind Open ActiveX Control Pad and
// Run Web Client.
#include "design/builder/appservices/app_state.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/mainwindow/project_commands.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/generation_status.h"
#include "design/builder/project_files/project_paths.h"
#include "design/builder/project_files/project_split.h"
#include "design/builder/project_files/registry_lookups.h"
#include "design/builder/project_files/vb_launch.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/common/text_services.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace mainwindow {

namespace forms = platform::forms;
using appservices::gVsProject;

namespace {

constexpr const char* kCrLf = "\r\n";

void Exclaim(const std::string& text) { forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle); }
void Plain(const std::string& text) { forms::MsgBox(text, forms::vbOKOnly, design::gVsAppTitle); }

// "The specified location for the VB5 EXE file is empty. ..."
bool LocationSet(const std::string& dir, const std::string& which) {
  if (!platform::Trim(dir).empty()) return true;
  Exclaim("The specified location for the " + which +
          " EXE file is empty. Please enter a correct location in the 'Options (Environment)' screen available "
          "from the View menu.");
  return false;
}

PendingWorkVariant ToolVariant(const std::string& tool, bool long_form) {
  PendingWorkVariant v;
  v.long_first_sentence = long_form;
  v.server_library = false;
  if (!long_form) v.unconfirmed = v.dictionary_state = false;
  v.closing = "Do you still want to open " + tool + " ?";
  return v;
}

// Steps 1 to 3 of a launcher and then the open itself.
void Launch(MainMenu& frame, const std::string& tag, const std::string& dir, const std::string& program,
            const std::string& which, bool pending_long, bool pending) {
  if (!LocationSet(dir, which)) return;
  if (pending && !frame.PendingWorkCheck(ToolVariant("Visual Basic", pending_long))) return;
  const std::string path = dir + "\\" + program;
  if (project_files::prj_progress().included_dm.ListCount() > 0) {
    project_files::VbOpenTarget = tag + path;
    project_files::OpenVb dialog;
    dialog.Show(forms::vbModal);
    return;
  }
  project_files::OpenVisualBasic(tag, path);
}

bool HoldsTemplateReference(const std::string& file) {
  std::string value, result;
  project_files::WOLK_EditTextFile("N", file, file, file, "ONE", "SEARCH_INFO", project_files::kTemplateDictReference,
                                   "", value, result);
  return result == "Y";
}

// Project > Make VB EXE File.
void MakeVbExeFile() {
  const std::string version = gVsVbVersion;
  if (version == "VB4") {
    project_files::MakeVbExe dialog;
    dialog.Show(forms::vbModal);
    return;
  }
  const std::string P = gVsProject, PD = gVsProjectDirectory, XD = gVsProjectExeDirectory;
  const std::string K = project_files::gVsProjectFileKind;
  if ((version == "VB432" || version == "VB5") && HoldsTemplateReference(PD + "\\" + P + "M.VBP")) {
    forms::Beep();
    Exclaim(std::string("You have not yet entered Visual Basic with the current project.") + kCrLf + kCrLf +
            "Please confirm the functionality of your application in Visual Basic before making an EXE.");
    return;
  }
  const std::string L = project_files::MiddlewareLetter(project_files::CurrMware);
  if (L.empty()) return;
  const std::string source = PD + "\\" + P + "M." + K;
  const std::string copy = XD + "\\" + P + L + "." + K;
  const std::string work = XD + "\\" + P + L + ".TMP";
  const std::string exe = XD + "\\" + P + L + ".EXE";
  if (forms::MsgBox("Create VB EXE file " + exe + " ?", forms::vbOKCancel, design::gVsAppTitle) != forms::vbOK) return;
  std::string open;
  project_files::bldrCheckOpenVB(open);
  if (open == "NOT_OPEN") return;
  if (version == "VB432" && !LocationSet(appservices::gVsVb432ExeDir, "VB4 32 bits")) return;
  if (version == "VB5" && !LocationSet(appservices::gVsVb5ExeDir, "VB5")) return;
  if (version == "VB3" && !LocationSet(appservices::gVsVbExeDir, "VB3")) return;
  if (version != "VB432" && version != "VB5" && version != "VB3") return;
  if (!project_files::CopyFileOver(source, copy)) {
    Exclaim("Unable to copy file " + source + " to " + copy + ".");
    return;
  }
  const std::string form = PD + "\\" + P + "M.FRM";
  std::string value = version == "VB3" ? form : "Form=" + form, result;
  project_files::WOLK_EditTextFile("Y", copy, work, copy, "ONE", "REPL_LINE", P + "M.FRM", "", value, result);
  if (result != "Y") {
    Plain("Error while editing file " + copy);
    return;
  }
  std::string command;
  if (version == "VB432") command = appservices::gVsVb432ExeDir + "\\VB32.EXE /MAKE \"" + copy + "\"";
  if (version == "VB5") command = appservices::gVsVb5ExeDir + "\\VB5.EXE /MAKE \"" + copy + "\" \"" + exe + "\"";
  if (version == "VB3") command = appservices::gVsVbExeDir + "\\VB.EXE /MAKE " + copy;
  if (!project_files::StartCommand(command)) Plain("Visual Basic already active");
}

}  // namespace

void MainMenu::prjvb_m_item_Click() {
  Launch(*this, "VB316", appservices::gVsVbExeDir, "VB.EXE", "VB3", false, false);
}

void MainMenu::prjvb416_m_item_Click() {
  Launch(*this, "VB416", appservices::gVsVb416ExeDir, "VB.EXE", "VB4 16 bits", false, true);
}

void MainMenu::prjvb432_m_item_Click() {
  // A VB4 project whose default edition is 32 bits opens in the 32-bit
  // Visual Basic 4.
  if (gVsVbVersion == "VB5")
    Launch(*this, "VB532", appservices::gVsVb5ExeDir, "VB5.EXE", "VB5", true, true);
  else
    Launch(*this, "VB432", appservices::gVsVb432ExeDir, "VB32.EXE", "VB4 32 bits", true, true);
}

void MainMenu::OpenVisualBasicOnProject() {
  if (gVsVbVersion == "VB3") return prjvb_m_item_Click();
  if (gVsVbVersion == "VB4" && appservices::gVsVb4DefaultExe == "16") return prjvb416_m_item_Click();
  prjvb432_m_item_Click();
}

void MainMenu::OpenRunHtmFile(const std::string& p_mode) {
  const std::string tool = p_mode == "Run"                  ? "Internet Explorer"
                           : p_mode == "OpenVisualInterDev" ? "Visual InterDev"
                                                            : "ActiveX Control Pad";
  if (p_mode != "Run") {
    bool undefined = false;
    project_manager::design_tviews().CheckUndefServerProject(undefined);
    if (undefined) {
      Exclaim(std::string("Undefined Server Package reference is found for at least one Server COM object.") + kCrLf +
              kCrLf + "Please set up valid Server Package references for all Server COM objects before opening " +
              tool + "." + kCrLf + "Doubleclick the Server COM objects marked with <undef> in the Project Manager.");
      return;
    }
    if (!PendingWorkCheck(ToolVariant(tool, true))) return;
  }
  std::string file;
  try {
    find_file.CancelError = true;
    find_file.DialogTitle =
        p_mode == "Run" ? std::string("Select HTM File to Run in Internet Explorer") : "Select HTM File to Open in " + tool;
    find_file.DefaultExt = "htm";
    find_file.Filter = "*.htm";
    find_file.FileName = "*.htm";
    find_file.InitDir = gVsModulesDirectory;
    find_file.ShowOpen();
    file = find_file.FileName;
  } catch (const forms::RuntimeError&) {
    return;
  }
  int found = 0;
  std::string program;
  if (p_mode == "Run")
    project_files::bldrGetBrowserPath(found, program);
  else
    project_files::bldrGetComServerPath(p_mode == "OpenVisualInterDev" ? "MSDEV.APPLICATION" : "HTML.Layout", found,
                                        program);
  if (found != -1) {
    Plain("Unable to locate the path for the " + tool + " executable.");
    return;
  }
  std::string command = program + " ";
  if (p_mode == "OpenVisualInterDev") command += "\"" + design::WOLK_ReplaceSymbol(file, "h.htm", "l.alx") + "\" ";
  command += "\"" + file + "\"";
  if (!project_files::StartCommand(command)) Plain("Unable to start " + tool + " with the file " + file + ".");
}

void WireVbTools(MainMenu& frame) {
  MainMenu* f = &frame;
  frame.M("openvb_m_item").Click += [f] { f->OpenVisualBasicOnProject(); };
  frame.M("prjmk_m_item").Click += [] { MakeVbExeFile(); };
  frame.M("prjrn_m_item").Click += [] {
    project_files::RunVbExe dialog;
    dialog.Show(forms::vbModal);
  };
  frame.M("prjsplit_item").Click += [] {
    project_files::ProjSplit dialog;
    dialog.Show(forms::vbModal);
  };
  frame.M("openalx_m_item").Click += [f] { f->OpenRunHtmFile("OpenActivexControlPad"); };
  frame.M("prjrnweb_m_item").Click += [f] { f->OpenRunHtmFile("Run"); };
}

}  // namespace mainwindow
