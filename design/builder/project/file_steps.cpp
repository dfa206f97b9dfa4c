#include "design/builder/project/file_steps.h"

#include <filesystem>
#include <system_error>

#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/project_paths.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/winpath.h"
#include "platform/forms/msgbox.h"

namespace project {

namespace fs = std::filesystem;
namespace forms = platform::forms;

namespace {

fs::path Native(const std::string& file) { return project_files::NativeFile(file); }

}  // namespace

std::string Edit(const std::string& replace, const std::string& infile, const std::string& workfile,
                 const std::string& newname, const std::string& scope, const std::string& command,
                 const std::string& search, const std::string& endsearch, const std::string& value) {
  std::string v = value, result;
  project_files::WOLK_EditTextFile(replace, infile, workfile, newname, scope, command, search, endsearch, v, result);
  return result;
}

bool CanOpen(const std::string& file) { return Edit("N", file, file, file, "ONE", "TRY_OPEN", "") == "Y"; }

bool RestOfLine(const std::string& file, const std::string& label, std::string& value) {
  std::string result;
  value.clear();
  project_files::WOLK_EditTextFile("N", file, file, file, "ONE", "GET_INFO_EOL", label, "", value, result);
  return result == "Y";
}

bool RemoveFile(const std::string& file) {
  std::error_code ec;
  const fs::path p = Native(file);
  if (!fs::is_regular_file(p, ec)) return false;
  return fs::remove(p, ec) && !ec;
}

bool CopyFile(const std::string& from, const std::string& to) { return project_files::CopyFileOver(from, to); }

bool SafeFileName(const std::string& name) { return project_files::SafeFileNamePart(name); }

void Exclaim(const std::string& text) { forms::MsgBox(text, forms::vbExclamation, design::gVsAppTitle); }
void Inform(const std::string& text) { forms::MsgBox(text, forms::vbInformation, design::gVsAppTitle); }
void Plain(const std::string& text) { forms::MsgBox(text, forms::vbOKOnly, design::gVsAppTitle); }

void Progress(int percent) { appservices::ShowProgress(percent); }
void ProgressWhite() { appservices::SetProgressTextColor(forms::vbWhite); }
void ProgressBlack() { appservices::SetProgressTextColor(forms::vbBlack); }

}  // namespace project
