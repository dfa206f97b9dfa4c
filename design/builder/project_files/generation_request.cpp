#include "design/builder/project_files/generation_request.h"

#include <filesystem>
#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/project_files/client_project.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/generation_status.h"
#include "design/common/text_services.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/files.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/shell/launcher.h"

namespace project_files {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using appservices::gVsCurrBuildBlock;
using appservices::gVsCurrModule;
using appservices::gVsProject;

namespace {

// The statement of the design checks, asking for at most one row.
design::StatementDescriptor& CheckStmt() {
  static design::StatementDescriptor d;
  return d;
}

std::string Quoted(const std::string& text) { return "'" + design::WOLK_ReplaceSymbolExact(text, "'", "''") + "'"; }

// Runs a one-row query: 0 rows came back, 100 none, else a failure.
int QueryOneRow(const std::string& statement, design::ResultArray& result) {
  auto& d = CheckStmt();
  design::ODBC_stmtSetMaxRows(d, 1);
  std::string sql = statement;
  return design::ODBC_execSQL(d, sql, result);
}

int Failure() {
  design::gVsIoStatus = "ODBC_UNEXPERROR";
  design::ODBC_describeError(CheckStmt());
  design::ODBC_rollback();
  return -1;
}

void Exclaim(const std::string& text) { forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle); }

void Pointer(int pointer) { forms::Screen().SetMousePointer(pointer); }

}  // namespace

int bldrCheckDesign(bool& ok, const std::string& module, const std::string& building_block) {
  design::gVsIoStatus = "SUCCESSFUL_I/O ";
  ok = true;
  const std::string upper = platform::ToUpperAscii(module);
  const std::string lf = "\n";
  design::ResultArray result;
  std::string reason;
  if (building_block == "S_TAB") {
    const int rc = QueryOneRow("SELECT DISTINCT select_nr FROM qvd_common_select WHERE module_name = " + Quoted(upper),
                               result);
    if (rc != 0 && rc != 100) return Failure();
    design::ODBC_rollback();
    if (rc == 100) {
      Pointer(forms::vbDefault);
      forms::Beep();
      Exclaim("Form and Code Creation is not possible." + lf + lf +
              "There are no Selection Criterias defined for the current module (" + platform::Trim(module) + ")." +
              lf + "Define Selection Criterias using the Design part of the Builder.");
      ok = false;
      return 0;
    }
  }
  const int rc =
      QueryOneRow("SELECT pc_shortname FROM qvd_screen_general WHERE module_name = " + Quoted(upper), result);
  if (rc != 0 && rc != 100) return Failure();
  design::ODBC_rollback();
  if (rc == 100)
    reason = "The module does not exist in the database.";
  else if (platform::Trim(design::ResultColStr(result, "pc_shortname")).empty())
    reason = "The module does not have a Short Name.";
  if (reason.empty()) return 0;
  Pointer(forms::vbDefault);
  forms::Beep();
  Exclaim("Design Module " + upper + "." + lf + lf + reason + lf + "Check the Design part of the Builder.");
  ok = false;
  return 0;
}

int bldrReadGeneral(std::string& table_name, std::string& design_version, std::string& short_name,
                    std::string& modal) {
  design::gVsIoStatus = "SUCCESSFUL_I/O ";
  design::ResultArray result;
  const int rc = QueryOneRow(
      "SELECT table_name, design_version, pc_shortname, pc_modal FROM qvd_screen_general WHERE module_name = " +
          Quoted(platform::ToUpperAscii(gVsCurrModule)),
      result);
  if (rc != 0 && rc != 100) return Failure();
  if (rc == 0) {
    table_name = design::ResultColStr(result, "table_name");
    design_version = design::ResultColStr(result, "design_version");
    short_name = design::ResultColStr(result, "pc_shortname");
    modal = design::ResultColStr(result, "pc_modal");
  }
  if (design::ODBC_rollback() != 0) {
    design::gVsIoStatus = "ODBC_UNEXPERROR";
    design::ODBC_describeError(CheckStmt());
    design::ODBC_rollback();
    return -1;
  }
  return 0;
}

namespace {

// The file of a module that every generation of the project's kind writes,
// so that its presence says an earlier generation exists: the client form,
// the web layout of a web client, the middleware code module of a server
// project (which has no client form).
std::string EarlierOutputSuffix(const std::string& template_version) {
  if (template_version == "VBS20") return "L.ALX";
  if (design::gVsProjectType == "ServerOnly") return CurrMware == "ODBC" ? "O.BAS" : "T.BAS";
  return "B.FRM";
}

void EndProgress() {
  appservices::SetStatusText("");
  appservices::ShowProgress(100);
  appservices::HideProgress();
}

}  // namespace

void bldrRequestGeneration(forms::Form* caller) {
  const BuilderDirectories dirs = Directories();
  const std::string request_path = dirs.modules + "\\" + gVsProject + "C.GEN";
  const fs::path request_file = platform::ResolvePathNoCase(platform::FromWindowsPath(request_path));
  if (GeneratorRunning()) {
    Exclaim("Generator already activated.");
    return;
  }
  // The earlier request is gone before anything is asked: a request that is
  // cancelled or refused leaves none behind for a generator to pick up.
  {
    std::error_code ec;
    fs::remove(request_file, ec);
  }
  if (gVsGenConfirmed != "Y" &&
      forms::MsgBox("Generate Form and Code for Design Module " + platform::Trim(gVsCurrModule) + "?",
                    forms::vbOKCancel | forms::vbQuestion, design::gVsAppTitle) == forms::vbCancel)
    return;
  if (caller) caller->Refresh();
  Pointer(forms::vbHourglass);
  auto failed_call = [](const std::string& name) {
    Pointer(forms::vbDefault);
    forms::Beep();
    Exclaim("Call to " + name + " failed.\r\n" + appservices::WOLK_SrvErrorText());
  };
  bool ok = true;
  if (bldrCheckDesign(ok, gVsCurrModule, gVsCurrBuildBlock) != 0) return failed_call("bldrCheckDesign");
  if (!ok) return Pointer(forms::vbDefault);
  std::string table_name, design_version, short_name, modal;
  if (bldrReadGeneral(table_name, design_version, short_name, modal) != 0) return failed_call("bldrReadGeneral");
  short_name = platform::Trim(short_name);
  if (short_name.empty()) return Pointer(forms::vbDefault);

  GenerationRequest r;
  r.template_version =
      gVsClientKind == "VBS20" && design::gVsProjectType == "ClientOnly" ? std::string("VBS20") : CurrVBversion;
  std::string value, result;
  const std::string earlier = dirs.modules + "\\" + short_name + EarlierOutputSuffix(r.template_version);
  WOLK_EditTextFile("N", earlier, earlier, earlier, "ONE", "TRY_OPEN", "", "", value, result);
  r.generation_mode = result == "Y" ? "OLD" : "NEW";

  appservices::SetStatusText("Preparing Generator for Background Processing...");
  auto write_failed = [&] {
    Pointer(forms::vbDefault);
    Exclaim("Error during write in file " + request_path + ", request interrupted");
    appservices::HideProgress();
  };
  const std::string module = platform::ToUpperAscii(gVsCurrModule);
  r.modules = {module};
  // The request is staged beside its name and appears there whole or not at
  // all; its first line is written before the job is registered, so a file
  // that cannot be written leaves the log, the job list and the candidates
  // as they were.
  platform::StagedFile request;
  const std::string first_line = "#|#MODULE=" + module + "\r\n";
  if (!request.CreateBeside(request_file.string(), 0644) || !request.Write(first_line)) return write_failed();
  RemoveFileNoCase(dirs.modules, platform::ToUpperAscii(short_name) + "C.LOG");
  PrjProgress& status = prj_progress();
  status.included_dm.AddItem(module + kModuleJobMarker);
  status.timer_check.SetEnabled(true);
  status.RemoveCandidate(module);

  r.dataset = design::gVsDataset;
  r.data_source = design::gVsDataSource;
  r.user = design::gVsDbUser;
  r.user_language = ReadBaseLanguage().value_or("ENG");
  r.template_directory = dirs.project_template + "\\BBLOCK";
  r.server_source = dirs.server;
  r.server_environment = ServerEnvironmentCode(design::gVsProjectType, gVsTpEnvironment);
  r.task_group_suffix = dirs.tp_long_names == "Y" ? "_TASK_GRP" : "T";
  r.proc_group_suffix = dirs.tp_long_names == "Y" ? "_PROC_GRP" : "P";
  r.project_type = design::gVsProjectType;
  if (!request.Write(RequestFileText(r).substr(first_line.size())) || !request.Sync() ||
      !request.Commit(request_file.string()))
    return write_failed();

  const platform::shell::LaunchResult started = StartGenerator(dirs.modules);
  if (!started.started) {
    Pointer(forms::vbDefault);
    Exclaim(GeneratorStartFailure(started));
    appservices::HideProgress();
    std::error_code ec;
    fs::remove(request_file, ec);
    return;
  }

  status.timer_check.SetEnabled(true);
  appservices::SetStatusText("Updating Project " + gVsProjectFileKind + " File...");
  appservices::SetProgressTextColor(0x000000);
  appservices::ShowProgress(0);
  gVvProgressStep = 8;
  gVvProgressPercent = 0;
  int failed = 0;
  std::string message;
  bldrRemoveModuleFromProject(platform::ToUpperAscii(short_name), "ADD", failed, message);
  if (gVvProgressPercent > 44) appservices::SetProgressTextColor(0xFFFFFF);
  if (platform::Trim(gVsTpEnvironment).empty()) appservices::ShowProgress(98);
  if (failed == 0) bldrAddModuleToProject(short_name, failed, message);
  EndProgress();
  Pointer(forms::vbDefault);
  if (failed != 0) forms::MsgBox(message, forms::vbOKOnly, design::gVsAppTitle);
}

}  // namespace project_files
