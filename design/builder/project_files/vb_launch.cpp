#include "design/builder/project_files/vb_launch.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/generation_status.h"
#include "design/builder/project_files/project_lines.h"
#include "design/builder/project_files/project_paths.h"
#include "design/builder/project_files/registry_lookups.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/common/text_services.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/shell/launcher.h"
#include "platform/shell/windows.h"

namespace project_files {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using appservices::gVsProject;

std::string VbOpenTarget;
std::string ProjectModifiedAdvice;

namespace {

constexpr const char* kCrLf = "\r\n";

void Exclaim(const std::string& text) { forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle); }
void Inform(const std::string& text) { forms::MsgBox(text, forms::vbInformation, design::gVsAppTitle); }
void Plain(const std::string& text) { forms::MsgBox(text, forms::vbOKOnly, design::gVsAppTitle); }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Placement(const std::string& mode) {
  if (mode == "0") return "OFF";
  if (mode == "1") return "TOP";
  if (mode == "2") return "BOTTOM";
  return "";
}

// Whether the project file still holds the template's placeholder reference.
bool HoldsTemplateReference(const std::string& file) {
  std::string value, result;
  WOLK_EditTextFile("N", file, file, file, "ONE", "SEARCH_INFO", kTemplateDictReference, "", value, result);
  return result == "Y";
}

std::string ProjectStem() { return Directories().project + "\\" + gVsProject; }

}  // namespace

std::string MiddlewareLetter(const std::string& mware) {
  if (mware == "ODBC") return "O";
  if (IsTpEnvironmentText(mware)) return "T";
  return "";
}

std::string GeneratedAppArguments() {
  std::string args = ToolTips + "," + ODBCType + "," +
                     (CurrMware == "ODBC" ? "Application Login (ODBC)" : "Application Login (TP)") + "," +
                     design::gVsDbUser + "," + design::gVsServerName + "," + design::gVsDataSource;
  // A placement outside 0 to 2 leaves its field out with its comma.
  if (const std::string t = Placement(TbarMode); !t.empty()) args += "," + t;
  if (const std::string s = Placement(SbarMode); !s.empty()) args += "," + s;
  return args;
}

bool StartCommand(const std::string& command_line) {
  return platform::shell::StartCommandLine(command_line).started;
}

// ---- the dictionary reference ----------------------------------------------

void bldrReadDictReference(const std::string& find, std::string& identifier) {
  identifier.clear();
  const auto bytes = platform::ReadFileBytes(NativeFile(ProjectStem() + "M.VBP"));
  if (!bytes) return;
  for (const std::string& line : platform::SplitLines(*bytes)) {
    if (!IsDictReferenceLine(line, find)) continue;
    if (auto id = DictReferenceIdentifier(line)) {
      identifier = *id;
      return;
    }
  }
}

void bldrReplaceDictReference(const std::string& find, const std::string& identifier, std::string& result) {
  result = "Y";
  const fs::path project = NativeFile(ProjectStem() + "M.VBP");
  const fs::path work = NativeFile(ProjectStem() + "M.TMP");
  const auto bytes = platform::ReadFileBytes(project);
  // Created anew: a file or link already at the work file's name is
  // removed first, never written through.
  platform::StagedFile out;
  if (!bytes || !out.Create(work.string())) {
    result = "O";
    return;
  }
  for (std::string line : platform::SplitLines(*bytes)) {
    if (IsDictReferenceLine(line, find)) {
      auto changed = WithDictReferenceIdentifier(line, identifier);
      if (!changed) {
        result = "E";
        return;
      }
      line = std::move(*changed);
    }
    if (!out.Write(line + kCrLf)) {
      result = "N";
      return;
    }
  }
  // The new file takes the project file's place in one step.
  if (!out.Commit(project.string())) result = "O";
}

void bldrCheckOpenVB(std::string& result) {
  result = "OPEN";
  if (design::gVsProjectType == "ClientOnly") {
    bool undefined = false;
    project_manager::design_tviews().CheckUndefServerProject(undefined);
    if (undefined) {
      Exclaim(std::string("Undefined Server Package reference is found for at least one Server COM object.") + kCrLf +
              kCrLf + "Please set up valid Server Package references for all Server COM objects before opening Visual "
              "Basic." + kCrLf + "Doubleclick the Server COM objects marked with <undef> in the Project Manager.");
      result = "NOT_OPEN";
      return;
    }
  }
  const BuilderDirectories dirs = Directories();
  const std::string D = platform::ToUpperAscii(platform::Trim(design::gVsDataset));
  const std::string find = "#" + D + "Y";
  const std::string project_file = ProjectStem() + "M.VBP";
  const std::string W = CurrVBversion == "VB5" ? D : design::WOLK_ReplaceSymbol(D, "_", "");
  const std::string prog_id = W + "Y.DictionaryField";
  std::string R;
  bldrReadDictReference(find, R);
  int found = 0;
  std::string L;
  bldrGetTypeLibId(prog_id, found, L);
  if (found != -1) L.clear();
  if (found == -1 && L == R) return;

  const std::string source = dirs.project + "\\" + D + "Y.CLS";
  const std::string library_project = dirs.project + "\\" + D + "Y.VBP";
  const std::string library = dirs.exe + "\\" + D + "Y.DLL";
  if (!FileExists(source)) {
    Exclaim(std::string("No source code is found for the Dictionary object, which is required for your project to "
                        "work properly.") +
            kCrLf + "Please generate code and make the Dictionary DLL file before you proceed with opening Visual Basic." +
            kCrLf + kCrLf + "Enter the OLE Server tab in the Dictionary Manager to create the Dictionary object.");
    result = "NOT_OPEN";
    return;
  }
  if (!FileExists(library)) {
    Inform(std::string("The necessary Dictionary OLE Server DLL file does not exist on your system.") + kCrLf +
           "Visual Basic will now be activated in batch mode to create the Dictionary DLL file." + kCrLf + kCrLf +
           "You will be notified when the operation is completed.");
    std::string program;
    if (CurrVBversion == "VB432") program = appservices::gVsVb432ExeDir + "\\VB32.EXE";
    if (CurrVBversion == "VB5") program = appservices::gVsVb5ExeDir + "\\VB5.EXE";
    platform::shell::LaunchResult make;
    if (!program.empty())
      make = platform::shell::StartCommandLine(program + " /MAKEDLL " + Quoted(library_project) + " " + Quoted(library));
    if (!make.started) {
      if (!program.empty()) Exclaim("Unable to start Visual Basic, EXE file '" + program + "'");
      result = "NOT_OPEN";
      return;
    }
    // One check a second, 50 at most. While Visual Basic runs, the second
    // ends early when it does, so the file it wrote is seen at once.
    bool made = false, running = true;
    for (int count = 0; count < 50 && !made;) {
      forms::DoEvents();
      if (running) {
        if (platform::shell::WaitForExit(make.pid, std::chrono::milliseconds(1000))) running = false;
      } else {
        forms::Sleep(1000);
      }
      ++count;
      made = FileExists(library);
    }
    if (!made) {
      forms::Beep();
      Exclaim(std::string("Creation of the Dictionary OLE Server DLL file failed (50 seconds have elapsed).") + kCrLf +
              "Please check the Dictionary object source code before you proceed with opening Visual Basic." + kCrLf +
              kCrLf + "Enter the OLE Server tab in the Dictionary Manager.");
      result = "NOT_OPEN";
      return;
    }
    Inform(std::string("Creation of the Dictionary OLE Server DLL file has finished.") + kCrLf +
           "Visual Basic will now be activated with your project referencing the new DLL file.");
    bldrGetTypeLibId(prog_id, found, L);
    if (found != -1) L.clear();
    RemoveFileQuietly(dirs.project + "\\" + D + "Y.GEN");
  }
  std::string warning;
  if (L.empty()) {
    warning = "Unable to retrieve the Dictionary reference from the registry.";
  } else {
    if (R.empty()) {
      if (HoldsTemplateReference(project_file)) {
        std::string value = dirs.exe + "\\" + D + "Y.DLL#" + D + "Y", ignored;
        WOLK_EditTextFile("Y", project_file, ProjectStem() + "M.TMP", project_file, "ONE", "REPL_STRING",
                          kTemplateDictReference, "", value, ignored);
      }
      bldrReadDictReference(find, R);
      if (R.empty()) warning = "Unable to locate the Dictionary reference in the project VBP file.";
    }
    if (warning.empty()) {
      std::string replaced;
      bldrReplaceDictReference(find, L, replaced);
      if (replaced == "Y") return;
      warning = "Failed to update the project VBP file with the correct Dictionary reference.";
    }
  }
  Exclaim(warning + kCrLf + "This will probably result in a missing reference when you open Visual Basic.");
}

// ---- opening Visual Basic -------------------------------------------------------

void OpenVisualBasic(const std::string& tag, const std::string& program) {
  // Visual Basic 3 knows only its own project files.
  const std::string project_file = ProjectStem() + "M." + (tag == "VB316" ? std::string("MAK") : gVsProjectFileKind);
  const bool quoted = tag == "VB432" || tag == "VB532";
  const std::string command =
      program + " " + (quoted ? Quoted(project_file) : project_file) + " /CMD " + GeneratedAppArguments();
  auto warn_about_edits = [] {
    if (platform::Trim(gVsEditedFileWord).empty()) return false;
    Exclaim((gVsEditedFileWord == "MDIform" ? std::string("The project MDIform")
                                            : "The project " + gVsProjectFileKind) +
            ProjectModifiedAdvice);
    return true;
  };
  if (tag == "VB432" || tag == "VB532") {
    std::string open;
    bldrCheckOpenVB(open);
    if (open == "NOT_OPEN") return;
  }
  if (tag == "VB416" || tag == "VB432" || tag == "VB532") {
    const std::string title = gVsProject + "M";
    if (platform::shell::ActivateWindow(title)) {
      if (warn_about_edits()) platform::shell::ActivateWindow(title);
      return;
    }
    if (StartCommand(command)) {
      gVsEditedFileWord.clear();
    } else {
      Exclaim("Unable to start Visual Basic, EXE file '" + program + "'");
    }
    return;
  }
  if (tag == "VB316") {
    if (StartCommand(command)) {
      gVsEditedFileWord.clear();
      return;
    }
    warn_about_edits();
    if (!platform::shell::ActivateWindow("Microsoft Visual Basic"))
      Exclaim("Unable to start Visual Basic, EXE file '" + program + "'");
  }
}

OpenVb::OpenVb() : Form("open_vb") {
  Caption = "Open Visual Basic, Code Creation in Progress";
  com_helpF1.Caption = "He&lp";
  com_code_status.Caption = "Code Creation &Status...";
  com_open.Caption = "&Open VB";
  com_close.Caption = "&Close";
  t_info.SetContainer(&pan_info);
  t_info.MultiLine = true;
  t_info.Locked = true;
  // The layout (twips): the information text in its panel, wide enough for
  // its longest line, and the buttons under it.
  SetClientSize(10200, 4980);
  pan_info.Move(120, 120, 9960, 4200);
  t_info.Move(60, 60, 9840, 4080);
  com_code_status.Move(120, 4440, 2400, 375);
  com_open.Move(2640, 4440, 1200, 375);
  com_close.Move(3960, 4440, 1200, 375);
  com_helpF1.Move(8880, 4440, 1200, 375);
  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    const char* lines[] = {
        "",
        " Code Creation is in progress. This can have an impact on the Design Modules in your project.",
        "",
        " You have the following options:",
        "",
        " 1. Check the 'Code Creation Status'. The current status of the code creation is updated when ",
        "    you press 'Refresh'. Confirm finished code creation for all Design Modules.",
        "",
        " 2. Open Visual Basic anyway with 'Open VB'.",
        "    If Visual Basic is active, focus is shifted to VB, retaining the current VB project status.",
        "    If Visual Basic is inactive, the Current Project is loaded into VB, using the Design Module",
        "    files found on the code source directory, in their current state.",
        "",
        " 3. Continue your application design by returning to the Builder with 'Close'.",
        "    Try opening Visual Basic again later, code creation is meanwhile processed in background."};
    std::string text;
    for (const char* line : lines) text += std::string(line) + kCrLf;
    t_info.SetText(text);
  };
  t_info.GotFocus += [this] { com_close.SetFocus(); };
  com_code_status.Click += [this] {
    prj_progress().Show(forms::vbModal);
    if (prj_progress().included_dm.ListCount() == 0) t_info.SetText("");
  };
  com_open.Click += [] {
    const std::string tag = VbOpenTarget.substr(0, 5);
    const std::string program = VbOpenTarget.size() > 5 ? VbOpenTarget.substr(5) : std::string();
    OpenVisualBasic(tag, program);
  };
  com_close.Click += [this] { Unload(); };
  appservices::WireHelpKeys(*this, com_helpF1, com_close, "opn_vb");
}

// ---- making and running the client program ----------------------------------------

MakeVbExe::MakeVbExe() : Form("makevbexe") {
  Caption = "Make VB EXE File";
  com_helpF1.Caption = "He&lp";
  frame_vb.Caption = "VB4 Development Environment";
  opt_vb432.Caption = "32 Bits Application";
  opt_vb416.Caption = "16 Bits Application";
  for (auto* o : {&opt_vb432, &opt_vb416}) o->SetContainer(&frame_vb);
  // The layout (twips): the two editions in their frame, wide enough for
  // its caption, and the buttons under it.
  SetClientSize(4440, 1800);
  frame_vb.Move(120, 120, 4200, 960);
  opt_vb432.Move(240, 300, 3720, 255);
  opt_vb416.Move(240, 600, 3720, 255);
  com_ok.Move(120, 1260, 1200, 375);
  com_cancel.Move(1440, 1260, 1200, 375);
  com_helpF1.Move(3120, 1260, 1200, 375);
  com_cancel.Caption = "&Cancel";
  com_cancel.Cancel = true;
  com_ok.Caption = "&OK";
  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    if (HoldsTemplateReference(ProjectStem() + "M.VBP")) {
      forms::Beep();
      Exclaim(std::string("You have not yet entered Visual Basic with the current project.") + kCrLf + kCrLf +
              "Please confirm the functionality of your application in Visual Basic before making an EXE.");
      com_ok.SetEnabled(false);
      return;
    }
    (appservices::gVsVb4DefaultExe == "16" ? opt_vb416 : opt_vb432).SetValue(true);
  };
  Activate += [this] {
    if (!com_ok.Enabled()) Unload();
  };
  com_cancel.Click += [this] { Unload(); };
  com_ok.Click += [this] { Make(); };
  appservices::WireHelpKeys(*this, com_helpF1, com_cancel, "make_vbexe");
}

void MakeVbExe::Make() {
  const std::string L = MiddlewareLetter(CurrMware);
  // A middleware without a letter names no program: nothing is made.
  if (L.empty()) return;
  const BuilderDirectories dirs = Directories();
  const std::string P = ProjectStem();
  const std::string X = dirs.exe + "\\" + gVsProject;
  const std::string source = P + "M." + gVsProjectFileKind;
  const std::string copy = X + L + "." + gVsProjectFileKind;
  if (forms::MsgBox("Create VB EXE file " + X + L + ".EXE ?", forms::vbOKCancel, design::gVsAppTitle) != forms::vbOK)
    return;
  const bool bits16 = opt_vb416.Value();
  const std::string& dir = bits16 ? appservices::gVsVb416ExeDir : appservices::gVsVb432ExeDir;
  if (platform::Trim(dir).empty()) {
    Exclaim(std::string("The specified location for the VB4 ") + (bits16 ? "16" : "32") +
            " bits EXE file is empty. Please enter a correct location in the 'Options (Environment)' screen "
            "available from the View menu.");
    return;
  }
  if (!CopyFileOver(source, copy)) {
    Exclaim("Unable to copy file " + source + " to " + copy + ".");
    return;
  }
  std::string value = "Form=" + P + "M.FRM", result;
  WOLK_EditTextFile("Y", copy, X + L + ".TMP", copy, "ONE", "REPL_LINE", gVsProject + "M.FRM", "", value, result);
  if (result != "Y") {
    Plain("Error while editing file " + copy);
    return;
  }
  const std::string command =
      bits16 ? dir + "\\VB.EXE /MAKE " + copy : dir + "\\VB32.EXE /MAKE " + Quoted(copy);
  if (!StartCommand(command)) Plain("Visual Basic already active");
}

RunVbExe::RunVbExe() : Form("runvbexe") {
  Caption = "Run VB EXE File";
  com_helpF1.Caption = "He&lp";
  t_available.Caption = "Available EXE files:";
  t_choosen.Caption = "Chosen EXE file:";
  avail_exe_files.SetContainer(&pan_avail_exe_files);
  // The layout (twips): the list under its label, the chosen program
  // beside its label, the buttons.
  SetClientSize(6480, 3960);
  t_available.Move(120, 120, 6240, 255);
  pan_avail_exe_files.Move(120, 400, 6240, 2400);
  avail_exe_files.Move(60, 60, 6120, 2280);
  t_choosen.Move(120, 2940, 1560, 255);
  choosen_exe.Move(1680, 2910, 4680, 315);
  com_ok.Move(120, 3420, 1200, 375);
  com_cancel.Move(1440, 3420, 1200, 375);
  com_helpF1.Move(5160, 3420, 1200, 375);
  com_cancel.Caption = "&Cancel";
  com_cancel.Cancel = true;
  com_ok.Caption = "&OK";
  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    forms::Screen().SetMousePointer(forms::vbHourglass);
    Path = Directories().exe;
    PathChanged();
    forms::Screen().SetMousePointer(forms::vbDefault);
  };
  avail_exe_files.Click += [this] { ShowChosen(); };
  avail_exe_files.DblClick += [this] {
    ShowChosen();
    Run();
  };
  com_cancel.Click += [this] { Unload(); };
  com_ok.Click += [this] { Run(); };
  appservices::WireHelpKeys(*this, com_helpF1, com_cancel, "run_vbexe");
}

void RunVbExe::PathChanged() {
  avail_exe_files.Clear();
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(NativeFile(Path), ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file(ec) && name.size() > 4 && platform::ToLowerAscii(name.substr(name.size() - 4)) == ".exe")
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return platform::ToLowerAscii(a) < platform::ToLowerAscii(b); });
  for (const std::string& n : names) avail_exe_files.AddItem(n);
  if (avail_exe_files.ListCount() > 0) {
    com_ok.SetEnabled(true);
    avail_exe_files.SetListIndex(0);
    ShowChosen();
  } else {
    com_ok.SetEnabled(false);
    choosen_exe.Caption = "No EXE Files found";
  }
}

void RunVbExe::ShowChosen() {
  const int i = avail_exe_files.ListIndex();
  if (i >= 0) choosen_exe.Caption = Path + "\\" + avail_exe_files.List(i);
}

void RunVbExe::Run() {
  if (!StartCommand(choosen_exe.Caption + " " + GeneratedAppArguments())) Plain("Application already active");
  Unload();
}

}  // namespace project_files
