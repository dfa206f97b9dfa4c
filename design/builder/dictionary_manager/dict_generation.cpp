// The generation request of the Dictionary OLE Server: Start Generation
// writes <ProjectDirectory>\<project>C.GEN with the tables of the OLE server
// tree and starts the generator in the background; Show Status shows the
// generation status window and takes the outcome it saw into the tree.
#include <filesystem>
#include <string>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/generator_start.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace dictionary_manager {

namespace fs = std::filesystem;
namespace forms = platform::forms;

GenerationStatusProcedures gGenerationStatus;

namespace {

void Exclaim(const std::string& text) { forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle); }
void Pointer(int pointer) { forms::Screen().SetMousePointer(pointer); }

}  // namespace

void DictTviews::StartDictGeneration() {
  const project_files::BuilderDirectories dirs = project_files::Directories();
  const std::string request_path = dirs.project + "\\" + appservices::gVsProject + "C.GEN";
  if (project_files::GeneratorRunning()) return Exclaim("Generator already activated.");
  // The earlier request goes whatever the answer.
  const fs::path request_file = platform::ResolvePathNoCase(platform::FromWindowsPath(request_path));
  std::error_code ec;
  fs::remove(request_file, ec);
  if (forms::MsgBox("Create Dictionary OLE Server for the current Dataset ?", forms::vbYesNo, design::gVsAppTitle) !=
      forms::vbYes)
    return;
  Refresh();
  Pointer(forms::vbHourglass);

  project_files::GenerationRequest r;
  r.modules = OleServerModules();
  if (r.modules.empty()) {
    Pointer(forms::vbDefault);
    return Exclaim("No Tables included in the Dictionary OLE Server.");
  }
  design::SetStatusBarInfo("Preparing Generator for Background Processing...");
  // A log found later belongs to this run.
  project_files::RemoveFileNoCase(dirs.project, appservices::gVsProject + "C.LOG");
  if (gGenerationStatus.add_job) gGenerationStatus.add_job(project_files::kDictionaryJob);
  r.modules.insert(r.modules.begin(), "DICTIONARY_OBJECT");
  r.dataset = platform::ToUpperAscii(design::gVsDataset);
  r.data_source = design::gVsDataSource;
  r.user = design::gVsDbUser;
  r.user_language = project_files::ReadBaseLanguage().value_or("ENG");
  r.generation_mode = opt_sourcecode.Value() ? "OLD" : "NEW";
  r.template_directory = dirs.project_template + "\\COMMON";
  r.server_source = dirs.project;
  r.template_version = project_files::CurrVBversion;
  r.project_type = design::gVsProjectType;
  if (!platform::WriteFileAtomically(request_file, project_files::RequestFileText(r))) {
    Exclaim("Error during write in file " + request_path + ", request interrupted");
    Pointer(forms::vbDefault);
    fs::remove(request_file, ec);
    return;
  }

  const platform::shell::LaunchResult started = project_files::StartGenerator(dirs.project);
  if (!started.started) {
    Exclaim(project_files::GeneratorStartFailure(started));
    Pointer(forms::vbDefault);
    fs::remove(request_file, ec);
    return;
  }
  if (gGenerationStatus.start_poll) gGenerationStatus.start_poll();
  design::SetStatusBarInfo("");
  Pointer(forms::vbDefault);
  // The next request edits the generated source.
  opt_sourcecode.SetValue(true);
  com_gen_status.SetEnabled(true);
  SetOleServerState("TABLE_GENERATING");
  SetStatus("The Dictionary OLE Server is currently code generated. Check status with 'Show Status'.");
  FocusOleServerTree();
}

void DictTviews::ShowDictGenStatus() {
  if (gGenerationStatus.show) gGenerationStatus.show();
  if (OleServerState() != "TABLE_GENERATING") {
    com_gen_status.SetEnabled(false);
    forms::Node* root = tree_dictdll.Find("OLETables#");
    if (root != nullptr && root->Expanded()) {
      // Expanding reads the tables anew from the class file just written.
      root->SetExpanded(false);
      root->SetExpanded(true);
    }
  }
  FocusOleServerTree();
}

void DictTviews::FocusOleServerTree() {
  try {
    tree_dictdll.SetFocus();
  } catch (...) {
  }
}

}  // namespace dictionary_manager
