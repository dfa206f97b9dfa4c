// The Dictionary OLE Server's Visual Basic project: opening it in Visual
// Basic and having Visual Basic make the library from it in batch mode,
// each after the questions about the server's state. Before a make the
// project file is pointed at the library made before, so that the new one
// stays compatible with it. Visual Basic runs on its own; the builder does
// not wait for it.
#include <filesystem>
#include <string>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/msgbox.h"
#include "platform/shell/launcher.h"
#include "platform/shell/windows.h"

namespace dictionary_manager {

namespace fs = std::filesystem;
namespace forms = platform::forms;

namespace {

void Exclaim(const std::string& text) { forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle); }

std::string Dataset() { return platform::ToUpperAscii(design::gVsDataset); }
// <ProjectDirectory>\<DATASET>Y.VBP, and its work file <DATASET>Y.TMP.
std::string ProjectFile() { return project_files::Directories().project + "\\" + Dataset() + "Y.VBP"; }
std::string WorkFile() { return project_files::Directories().project + "\\" + Dataset() + "Y.TMP"; }
// <ProjectExeDirectory>\<DATASET>Y.DLL
std::string LibraryFile() { return project_files::Directories().exe + "\\" + Dataset() + "Y.DLL"; }

bool Exists(const std::string& windows_path) {
  std::error_code ec;
  return fs::exists(platform::ResolvePathNoCase(platform::FromWindowsPath(windows_path)), ec);
}

// The Visual Basic of the open project's version: its directory setting and
// program; none for the versions that have no 32-bit library project.
struct VisualBasic {
  std::string directory, program, empty_message;
};
std::optional<VisualBasic> ProjectVisualBasic() {
  const std::string& version = project_files::CurrVBversion;
  if (version == "VB432")
    return VisualBasic{appservices::gVsVb432ExeDir, "VB32.EXE",
                       "The specified location for the VB4 32 bits EXE file is empty. Please enter a correct location "
                       "in the 'Options (Environment)' screen available from the View menu."};
  if (version == "VB5")
    return VisualBasic{appservices::gVsVb5ExeDir, "VB5.EXE",
                       "The specified location for the VB5 EXE file is empty. Please enter a correct location in the "
                       "'Options (Environment)' screen available from the View menu."};
  return std::nullopt;
}

// Starts Visual Basic with `arguments` in a window of its own; the message
// when it cannot be started.
bool StartVisualBasic(const VisualBasic& vb, const std::string& arguments) {
  const std::string program = vb.directory + "\\" + vb.program;
  const platform::shell::LaunchResult started = platform::shell::StartCommandLine(program + " " + arguments);
  if (!started.started) Exclaim("Unable to start Visual Basic, EXE file '" + program + "'");
  return started.started;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The start of the library make; once Visual Basic runs the library is
// being made anew and the state says nothing until the server changes again.
void StartLibraryMake(const VisualBasic& vb) {
  if (!StartVisualBasic(vb, "/MAKEDLL " + Quoted(ProjectFile()) + " " + Quoted(LibraryFile()))) return;
  std::error_code ec;
  const std::string state_file = project_files::Directories().project + "\\" + Dataset() + "Y.GEN";
  fs::remove(platform::ResolvePathNoCase(platform::FromWindowsPath(state_file)), ec);
}

bool ConfirmLibrary() {
  return forms::MsgBox("Create VB OLE DLL file " + LibraryFile() + " ?", forms::vbOKCancel, design::gVsAppTitle) ==
         forms::vbOK;
}

}  // namespace

bool DictTviews::AskDictState(const std::string& action) {
  const std::string still = action == "open" ? "Do you still want to open Visual Basic ?"
                                             : "Do you still want to create the Dictionary DLL file ?";
  const std::string to_generate = "It is indicated that the Dictionary OLE Server needs to be code generated. " + still;
  auto ask = [](const std::string& question) {
    return forms::MsgBox(question, forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) == forms::vbYes;
  };
  const std::string state = OleServerState();
  if ((state.empty() || state == "TABLE_ALTERED") && !ask(to_generate)) return false;
  if ((state.empty() || state == "TABLE_GENERATING") &&
      !ask("You have unconfirmed code generation of the Dictionary OLE Server. " + still))
    return false;
  // The state file may say more than the tree (it also resets the image).
  const std::string file_state = gDictDLLChanged ? gDictDLLChanged() : std::string();
  if ((file_state.empty() || file_state == "Changed") && !ask(to_generate)) return false;
  return true;
}

void OpenDictionaryVbProject() {
  const std::optional<VisualBasic> vb = ProjectVisualBasic();
  if (!vb) return;
  if (platform::Trim(vb->directory).empty()) return Exclaim(vb->empty_message);
  // Visual Basic shows the project's name, the dataset + "Y", as its title.
  if (platform::shell::ActivateWindow(Dataset() + "Y")) return;
  StartVisualBasic(*vb, Quoted(ProjectFile()));
}

void MakeDictionaryLibrary() {
  if (!ConfirmLibrary()) return;
  const std::optional<VisualBasic> vb = ProjectVisualBasic();
  if (!vb) return;
  if (platform::Trim(vb->directory).empty()) return Exclaim(vb->empty_message);
  StartLibraryMake(*vb);
}

void DictTviews::OpenDictVBProject() {
  if (!AskDictState("open")) return;
  OpenDictionaryVbProject();
}

void DictTviews::MakeDictDll() {
  if (!ConfirmLibrary()) return;
  if (!AskDictState("make")) return;
  const std::optional<VisualBasic> vb = ProjectVisualBasic();
  if (!vb) return;
  if (platform::Trim(vb->directory).empty()) return Exclaim(vb->empty_message);
  SetDictDllCompatibility();
  StartLibraryMake(*vb);
}

void DictTviews::SetDictDllCompatibility() {
  const std::string library = LibraryFile();
  if (!Exists(library)) return;
  const std::string project = ProjectFile(), work = WorkFile();
  const std::string compatible_exe = "CompatibleEXE32=" + Quoted(library);
  const std::string compatible_mode = "CompatibleMode=" + Quoted("1");
  auto edit = [&](const std::string& command, const std::string& search, std::string value) {
    std::string result;
    project_files::WOLK_EditTextFile(command == "SEARCH_INFO" ? "N" : "Y", project, work, project, "ONE", command,
                                     search, "", value, result);
    return result;
  };
  const std::string& version = project_files::CurrVBversion;
  if (version == "VB432") {
    if (edit("SEARCH_INFO", "CompatibleEXE32=", "") != "Y") edit("INSERT_AFTER", "Description=", compatible_exe);
  } else if (version == "VB5") {
    if (edit("SEARCH_INFO", "CompatibleEXE32=", "") == "Y") return;
    if (edit("SEARCH_INFO", "CompatibleMode=", "") != "Y") {
      edit("INSERT_AFTER", "Description=", compatible_mode + "\r\n" + compatible_exe);
    } else {
      edit("REPL_LINE", "CompatibleMode=", compatible_mode);
      edit("INSERT_AFTER", "CompatibleMode=", compatible_exe);
    }
  }
}

}  // namespace dictionary_manager
