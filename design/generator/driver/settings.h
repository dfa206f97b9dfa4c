// The settings of one generator run: what the command line, the password
// hand-over and the generation request file give, and the folders that follow
// from them. Folder texts keep the request's form (a folder followed by one
// backslash); NativeFile turns a folder text and a file name into the file on
// this machine.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/shell/windows.h"

namespace generator {

// Caption of the generator's windows and title of every message it shows; the
// builder looks for a running generator by it.
inline constexpr std::string_view kGeneratorWindowTitle = platform::shell::kGeneratorWindowTitle;

struct GenerationSettings {
  std::string ProjectName;
  std::string ClientSourceDir;  // command-line folder + "\"
  std::string Dataset;
  std::string DataSource;
  std::string DatabaseName;
  std::string UserName;
  std::string UserLanguage;  // language code, blanks trimmed
  std::string GenMode;
  std::string TemplateRoot;    // TEMPLATEDIRECTORY + "\"
  std::string TemplateFolder;  // TEMPLATEDIRECTORY + "\" [+ version + "\"]
  std::string RequestedTemplateVersion;
  std::string TemplateVersion;  // "VB5" held as "VB432"
  std::string ServerSourceDir;  // SERVERSRC + "\"
  std::string ServerEnv;
  std::string PlainServerEnv;  // "Y", or "N" for the "B" variants
  std::string TaskGroupSuffix;
  std::string ProcGroupSuffix;
  std::string ProjectType;
};

// The file that `folder_text` + `name` names, found without regard to case
// where it exists (a new file keeps the case given).
std::filesystem::path NativeFile(std::string_view folder_text, std::string_view name);

}  // namespace generator
