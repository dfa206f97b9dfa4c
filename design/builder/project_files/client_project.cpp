#include "design/builder/project_files/client_project.h"

#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/project_paths.h"
#include "design/builder/project_files/server_build.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/common/text_services.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"

namespace project_files {

using appservices::gVsProject;

AddServerModule gAddServerModule = bldrAddServerModule;
RemoveServerModule gRemoveServerModule = bldrRemoveServerModule;

namespace {

std::string ProjectStem() { return Directories().project + "\\" + gVsProject; }

std::string Literal(const std::string& text) { return "'" + design::WOLK_ReplaceSymbolExact(text, "'", "''") + "'"; }

std::string Search(const std::string& file, const std::string& text) {
  std::string value, result;
  WOLK_EditTextFile("N", file, file, file, "ONE", "SEARCH_INFO", text, "", value, result);
  return result;
}

std::string Edit(const std::string& file, const std::string& command, const std::string& search, std::string value) {
  std::string result;
  WOLK_EditTextFile("Y", file, ProjectWorkFile(), file, "ONE", command, search, "", value, result);
  return result;
}

bool ClassVersion() { return CurrVBversion == "VB432" || CurrVBversion == "VB5"; }

// The explorer's row of `module`: its index (0 when the project holds no
// such module), its building block and its master-table module.
int ModuleRowOf(const project_manager::DesignTviews& manager, const std::string& module, std::string& bblock,
                std::string& master) {
  std::string status, menu, descr, lmname, mcaption, modal, table, menu_key;
  int index = 0;
  manager.GetArrayModuleInfo(module, bblock, status, menu, descr, lmname, mcaption, modal, table, menu_key, index,
                             nullptr, &master);
  return index;
}

bool InProject(const project_manager::DesignTviews& manager, const std::string& module) {
  std::string bblock, master;
  return ModuleRowOf(manager, module, bblock, master) > 0;
}

// The master-table module of select-table module `module`; empty for any
// other module and for one the project does not hold.
std::string MasterTableModule(const project_manager::DesignTviews& manager, const std::string& module) {
  std::string bblock, master;
  if (ModuleRowOf(manager, module, bblock, master) == 0 || bblock != "STAB") return "";
  return platform::Trim(master);
}

}  // namespace

std::string ClientProjectFile() { return ProjectStem() + "M." + gVsProjectFileKind; }
std::string ProjectMainFormFile() { return ProjectStem() + "M.FRM"; }
std::string ProjectWorkFile() { return ProjectStem() + "M.TMP"; }

void bldrHasExtendedForm(const std::string& module, int n, std::string& answer) {
  answer = "N";
  if (ClassVersion()) return;
  static design::StatementDescriptor d;
  design::ODBC_stmtSetMaxRows(d, 1);
  design::ResultArray result;
  std::string sql = "SELECT column_name FROM qvd_screen_fldpan WHERE module_name = " +
                    Literal(platform::ToUpperAscii(module)) + " AND panel_name = 'WOLK_PC_DBOX_E" +
                    std::to_string(n) + "'";
  if (design::ODBC_execSQL(d, sql, result) == 0) answer = "Y";
  design::ODBC_rollback();
}

void bldrAddModuleToProject(const std::string& key, int& status, std::string& message) {
  status = 0;
  static design::StatementDescriptor d;
  design::ODBC_stmtSetMaxRows(d, 1);
  design::ResultArray result;
  std::string sql = "SELECT module_name, build_block, select_column FROM qvd_screen_general WHERE pc_shortname = " +
                    Literal(platform::ToLowerAscii(key));
  const int rc = design::ODBC_execSQL(d, sql, result);
  std::string module, block, select_column;
  if (rc == 0) {
    module = design::ResultColStr(result, "module_name");
    block = design::ResultColStr(result, "build_block");
    select_column = design::ResultColStr(result, "select_column");
  }
  design::ODBC_rollback();
  if (rc != 0) {
    message = "Design definition not found, Design Module not added";
    status = -1;
    return;
  }
  const std::string& type = design::gVsProjectType;
  const std::string M = Directories().modules;
  const std::string S = platform::ToUpperAscii(key);
  const std::string s = platform::ToLowerAscii(key);
  const std::string Q = platform::ToUpperAscii(platform::Trim(select_column));
  const std::string E = design::WOLK_ReplaceSymbol(S, "_", "x");
  const bool vb3 = CurrVBversion == "VB3";
  const std::string project_file = ClientProjectFile();
  std::vector<std::string> lines;
  auto file_line = [&](const char* prefix, const std::string& file) {
    lines.push_back((vb3 ? std::string() : std::string(prefix)) + M + "\\" + file);
  };
  auto module_line = [&](const std::string& name, const std::string& file) {
    lines.push_back((vb3 ? std::string() : "Module=" + name + "; ") + M + "\\" + file);
  };
  if (type != "ServerOnly") {
    file_line("Form=", S + "B.FRM");
    module_line(S + "C", S + "C.BAS");
  }
  if (type == "ClientOnly" && block == "S_TAB" && !Q.empty() && Search(project_file, Q + "C.BAS") != "Y")
    lines.push_back("Module=" + Q + "C; " + M + "\\" + Q + "C.BAS");
  if (type != "ClientOnly") {
    if (CurrMware == "ODBC")
      module_line(S + "O", S + "O.BAS");
    else
      module_line(S + "T", S + "T.BAS");
  }
  if (type != "ServerOnly")
    for (int n = 1; n <= 8; ++n) {
      std::string answer;
      bldrHasExtendedForm(module, n, answer);
      if (answer == "Y") file_line("Form=", S + std::to_string(n) + ".FRM");
    }
  if (type != "ClientOnly" && ClassVersion()) lines.push_back("Class=" + E + "DBEntity; " + M + "\\" + S + "D.CLS");
  std::string block_text;
  for (std::size_t i = 0; i < lines.size(); ++i) block_text += (i ? "\r\n" : "") + lines[i];
  const std::string anchor = type == "ServerOnly" ? "SERV_LIB.BAS" : "WOLK_LIB.BAS";
  if (Edit(project_file, "INSERT_BEFORE", anchor, block_text) != "Y") {
    message = "Error while editing file " + project_file;
    status = -1;
    return;
  }
  if (type != "ServerOnly" && ClassVersion()) {
    const std::string main_form = ProjectMainFormFile();
    if (Search(main_form, "Call " + s + "c_EndDBRef") != "Y")
      Edit(main_form, "INSERT_BEFORE", "(* _..ZApplExitEndDBRef_ *)", "    Call " + s + "c_EndDBRef");
  }
  if (type != "ClientOnly") {
    gVsEditedFileWord = "MAK/VBP";
    if (IsTpEnvironmentText(gVsTpEnvironment) && gAddServerModule) {
      std::string server_result;
      gAddServerModule(server_result, message, S, block);
      if (server_result != "Y") status = -1;
    }
  }
}

void bldrRemoveModuleFromProject(const std::string& key, const std::string& mode, int& status,
                                 std::string& message) {
  status = 0;
  const std::string K = platform::ToUpperAscii(key);
  const std::string k = platform::ToLowerAscii(key);
  const std::string project_file = ClientProjectFile();
  // Every line written for a module names its file after a backslash: the
  // backslash keeps a module whose short name ends in this one's (CUSTORD
  // and ORD) from being taken for it.
  struct Step {
    std::string text;
    bool progress;
  };
  std::vector<Step> steps{{"\\" + K + "B.FRM", true}};
  for (int n = 1; n <= 8; ++n) steps.push_back({"\\" + K + std::to_string(n) + ".FRM", true});
  for (const char* suffix : {"C.BAS", "O.BAS", "T.BAS"}) steps.push_back({"\\" + K + suffix, true});
  steps.push_back({"\\" + K + "D.CLS", false});
  // A ClientOnly select-table module takes its master-table module's code
  // module with it when no other module of the project uses that one and it
  // is no module of the project itself.
  if (design::gVsProjectType == "ClientOnly") {
    auto& manager = project_manager::design_tviews();
    const std::string master = MasterTableModule(manager, K);
    if (!master.empty() && !manager.MTABReferenceUsed(master, K) && !InProject(manager, master))
      steps.push_back({"\\" + master + "C.BAS", false});
  }
  if (mode == "REM") steps.push_back({"\\" + K + "X.BAS", false});
  bool failed = false;
  for (const Step& step : steps) {
    const std::string found = Search(project_file, step.text);
    if (step.progress) AdvanceProgress();
    if (found == "Y" && !failed && Edit(project_file, "DELETE_LINE", step.text, "") != "Y") failed = true;
  }
  if (failed) {
    status = -1;
    message = "Error while editing file " + project_file;
    return;
  }
  if (mode == "REM" && ClassVersion()) {
    const std::string main_form = ProjectMainFormFile();
    const std::string call = "Call " + k + "c_EndDBRef";
    if (Search(main_form, call) == "Y") Edit(main_form, "DELETE_LINE", call, "");
  }
  gVsEditedFileWord = "MAK/VBP";
  if (mode == "REM" && design::gVsProjectType != "ClientOnly" && IsTpEnvironmentText(gVsTpEnvironment) &&
      gRemoveServerModule) {
    std::string server_result;
    gRemoveServerModule(server_result, message, K);
    if (server_result != "Y") status = -1;
  }
}

}  // namespace project_files
