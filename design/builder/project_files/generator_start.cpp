#include "design/builder/project_files/generator_start.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "design/builder/appservices/app_state.h"
#include "design/builder/project_files/current_project.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/runtime.h"
#include "platform/shell/launcher.h"
#include "platform/shell/windows.h"

namespace project_files {

namespace fs = std::filesystem;

namespace {

// Overwrites a secret before its memory is given back.
void Wipe(std::string& secret) {
  volatile char* p = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

}  // namespace

std::string RequestFileText(const GenerationRequest& r) {
  const std::pair<const char*, const std::string*> lines[] = {{"DATASET", &r.dataset},
                                                              {"DATASOURCE", &r.data_source},
                                                              {"DATABASE", nullptr},
                                                              {"USERNAME", &r.user},
                                                              {"USERLANGUAGE", &r.user_language},
                                                              {"GENMODE", &r.generation_mode},
                                                              {"TEMPLATEDIRECTORY", &r.template_directory},
                                                              {"SERVERSRC", &r.server_source},
                                                              {"SERVERENV", &r.server_environment},
                                                              {"TEMPLATEVERSION", &r.template_version},
                                                              {"TGRPSUFFIX", &r.task_group_suffix},
                                                              {"PGRPSUFFIX", &r.proc_group_suffix},
                                                              {"PROJECTTYPE", &r.project_type}};
  std::string text;
  for (const std::string& module : r.modules) text += "#|#MODULE=" + module + "\r\n";
  for (auto [key, value] : lines) text += std::string("#|#") + key + "=" + (value ? *value : std::string()) + "\r\n";
  return text;
}

std::optional<std::string> ReadBaseLanguage() {
  static design::StatementDescriptor d;
  design::ResultArray result;
  design::ODBC_stmtSetMaxRows(d, 1);
  // The key is stored padded to its 15 characters.
  std::string sql = "SELECT base_language FROM qvd_system_lang WHERE system_key = 'SYSTEM         '";
  const int rc = design::ODBC_execSQL(d, sql, result);
  std::optional<std::string> language;
  if (rc == 0) language = design::ResultColStr(result, "base_language");
  design::ODBC_rollback();
  return language;
}

bool GeneratorRunning() { return platform::shell::ActivateWindow(platform::shell::kGeneratorWindowTitle); }

platform::shell::LaunchResult StartGenerator(const std::string& client_directory) {
  platform::shell::LaunchOptions options;
  options.standard_input = design::gVsDbPassword + "\r\n";
  // A builder in windows has the generator show its progress window too.
  const platform::forms::UserAgent* agent = platform::forms::CurrentUserAgent();
  const std::string command = "\"" + appservices::gVsWolkExeDir + "\\TELMIR.EXE\" " +
                              (agent && agent->InWindows() ? "--gui " : "") + appservices::gVsProject + ",," +
                              client_directory;
  platform::shell::LaunchResult started = platform::shell::StartCommandLine(command, options);
  Wipe(*options.standard_input);
  if (started.started) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!platform::shell::IsWindowOpen(platform::shell::kGeneratorWindowTitle) &&
           !platform::shell::WaitForExit(started.pid, std::chrono::milliseconds(50)) &&
           std::chrono::steady_clock::now() < deadline) {
    }
  }
  return started;
}

std::string GeneratorStartFailure(const platform::shell::LaunchResult& result) {
  // The run-time error numbers of a program that cannot be started: file
  // not found, path not found, permission denied, out of memory; any other
  // failure is a path/file access error. The text is the system's own.
  const int number = result.error_number;
  int code = 75;
  if (number == ENOENT) code = 53;
  else if (number == ENOTDIR) code = 76;
  else if (number == EACCES || number == EPERM) code = 70;
  else if (number == ENOMEM || number == EAGAIN) code = 7;
  const std::string text = number != 0 ? std::string(std::strerror(number)) : result.error;
  return "Error " + std::to_string(code) + ", " + text +
         ". Error while activating the Generator for background processing, request interrupted";
}

void RemoveFileNoCase(const std::string& directory, const std::string& name) {
  std::error_code ec;
  const fs::path dir = platform::ResolvePathNoCase(platform::FromWindowsPath(directory));
  const std::string wanted = platform::ToUpperAscii(name);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (platform::ToUpperAscii(it->path().filename().string()) != wanted) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

std::string ServerEnvironmentCode(const std::string& project_type, const std::string& tp_environment) {
  if (project_type == "ClientOnly") return "";
  static const char* const codes[7] = {"QYP01", "QYX01", "QYX01B", "NTX12", "NTX12B", "TXX02", "TXX02B"};
  for (int i = 0; i < 7; ++i)
    if (tp_environment == TpEnvironmentTexts()[i]) return codes[i];
  return "";
}

}  // namespace project_files
