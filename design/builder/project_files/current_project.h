// The open project's settings that the project-file services read and
// write: those loaded from the project's main form file when it is opened,
// the state words of the project files, and the builder directories they
// work in (installed by the main window, which reads them from the dataset's
// keys at start-up).
#pragma once

#include <functional>
#include <string>

namespace project_files {

extern std::string CurrMware;           // "ODBC" or a TP environment text
extern std::string CurrVBversion;       // "VB3", "VB4", "VB432", "VB5"
extern std::string gVsClientKind;       // "VB" or "VBS20" (web client)
extern std::string gVsTpEnvironment;    // the dataset setup script's TP environment
extern std::string gVsProjectFileKind;  // "VBP" or "MAK"
// The same under the design-module forms' name for it.
extern std::string& gVsProjectFileExt;
extern std::string gVsEditedFileWord;   // "MAK/VBP" once the project file was changed
extern std::string ODBCType, TbarMode, SbarMode, ToolTips;
// "Y" while the new-module wizard finishes: no confirmation is asked.
extern std::string gVsGenConfirmed;
// The progress of a long file operation on the main window's indicator.
extern int gVvProgressPercent;
extern int gVvProgressStep;

// The seven TP environment texts, compared exactly.
const char* const (&TpEnvironmentTexts())[7];
bool IsTpEnvironmentText(const std::string& text);

struct BuilderDirectories {
  std::string project;           // ProjectDirectory
  std::string modules;           // ModulesDirectory
  std::string server;            // ServerDirectory
  std::string project_template;  // ProjectTemplate
  std::string tp_long_names;     // "Y": the long task and procedure group suffixes
  std::string exe;               // ProjectExeDirectory
};
// Installed by the main window; empty directories without it.
extern std::function<BuilderDirectories()> gBuilderDirectories;
BuilderDirectories Directories();

// Puts every value above back to its state at start-up.
void ResetCurrentProject();

}  // namespace project_files
