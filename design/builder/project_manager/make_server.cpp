// Make Server DLL or EXE: Visual Basic in batch mode makes the server
// library or program of the open project's project file in the dataset's
// executables directory, after the questions about generation that has not
// been confirmed yet. The builder does not wait for the make.
#include <filesystem>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/project_paths.h"
#include "design/builder/project_files/vb_launch.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/shell/launcher.h"

namespace project_manager {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using platform::Trim;

namespace {

bool Yes(const std::string& question) {
  return forms::MsgBox(question, forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) == forms::vbYes;
}
void Exclaim(const std::string& text) { forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle); }
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
fs::path Native(const std::string& path) {
  return platform::ResolvePathNoCase(platform::IsWindowsStylePath(path) ? platform::FromWindowsPath(path)
                                                                         : fs::path(path));
}

}  // namespace

void DesignTviews::MakeServerFile(const std::string& p_kind) {
  const project_files::BuilderDirectories dirs = project_files::Directories();
  const std::string& project = appservices::gVsProject;
  const std::string target = dirs.exe + "\\" + project + "M." + p_kind;
  const std::string project_file = dirs.project + "\\" + project + "M.VBP";
  if (forms::MsgBox("Create VB Server " + p_kind + " file " + target + " ?", forms::vbOKCancel, design::gVsAppTitle) !=
      forms::vbOK)
    return;
  const forms::Node* gen_root = tree_generate.Find("Code Generation Request");
  if (gen_root && !gen_root->Children().empty() &&
      !Yes("You have unconfirmed code generation or new/changed Design Modules set up to be generated.\r\nDo you "
           "still want to create the Server " + p_kind + " file ?"))
    return;
  const forms::Node* ole = dictionary_manager::dict_tviews().tree_dictdll.Find("OLETables#");
  if (ole && ole->Image == "TABLE_GENERATING" &&
      !Yes("You have unconfirmed code generation of the Dictionary OLE Server. Do you still want to create the Server " +
           p_kind + " file ?"))
    return;
  const bool altered = ole && ole->Image == "TABLE_ALTERED";
  const std::string state = gExplorerProcedures.dict_dll_state ? gExplorerProcedures.dict_dll_state() : "Undefined";
  if ((altered || state == "Changed") &&
      !Yes("It is indicated that the Dictionary OLE Server needs to be code generated. Do you still want to create "
           "the Server " + p_kind + " file ?"))
    return;
  if (state == "Generated" &&
      !Yes("You have not made a new Dictionary OLE Server DLL File since last code generation of the Dictionary "
           "Object. Do you still want to create the Server " + p_kind + " file ?"))
    return;

  // The dataset's Dictionary OLE Server library and the project's
  // reference to it must be in place; the check tells the user why not.
  std::string open;
  project_files::bldrCheckOpenVB(open);
  if (open == "NOT_OPEN") return;

  const std::string& vb = project_files::CurrVBversion;
  std::string directory, program, command;
  if (vb == "VB432") {
    directory = Trim(appservices::gVsVb432ExeDir);
    if (directory.empty())
      return Exclaim("The specified location for the VB4 32 bits EXE file is empty. Please enter a correct location "
                     "in the 'Options (Environment)' screen available from the View menu.");
    program = directory + "\\VB32.EXE";
    command = program + (p_kind == "DLL" ? " /MAKEDLL " : " /MAKE ") + Quoted(project_file) + " " + Quoted(target);
  } else if (vb == "VB5") {
    directory = Trim(appservices::gVsVb5ExeDir);
    if (directory.empty())
      return Exclaim("The specified location for the VB5 EXE file is empty. Please enter a correct location in the "
                     "'Options (Environment)' screen available from the View menu.");
    program = directory + "\\VB5.EXE";
    if (p_kind == "DLL") {
      command = program + " /MAKEDLL " + Quoted(project_file) + " " + Quoted(target);
    } else {
      // The program is made from a copy of the project file that names the
      // project an OLE program; the project file itself stays as it is.
      const std::string copy = dirs.project + "\\" + project + "N.VBP", work = dirs.project + "\\" + project + "N.TMP";
      std::error_code ec;
      fs::remove(Native(copy), ec);
      fs::remove(Native(work), ec);
      const fs::path source = Native(project_file);
      const fs::path copy_path = source.parent_path() / (project + "N.VBP");
      std::string value = "Type=OleExe", result;
      if (project_files::CopyFileOver(source.string(), copy_path.string()))
        project_files::WOLK_EditTextFile("Y", copy, work, copy, "ONE", "REPL_LINE", "Type=OleDll", "", value, result);
      if (result != "Y") {
        forms::Beep();
        forms::MsgBox("Error while editing file " + copy, forms::vbOKOnly, design::gVsAppTitle);
        return;
      }
      command = program + " /MAKE " + Quoted(copy) + " " + Quoted(target);
    }
  } else {
    return;
  }
  const platform::shell::LaunchResult started = platform::shell::StartCommandLine(command);
  if (!started.started) return Exclaim("Unable to start Visual Basic, EXE file '" + program + "'");
  if (forms::Node* dll = tree_design.Find("DM Modules#MakeDLL")) dll->Image = "MAKE_DLL";
}

}  // namespace project_manager
