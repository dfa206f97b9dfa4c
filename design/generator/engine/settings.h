// The values of the run and of the running job that the template engine
// reads. The generator's start-up and job loop fill them; the engine never
// changes the settings.
#pragma once

#include <string>

namespace generator {

// Settings of one run, from the command line and the generation request.
// Folder values are Windows-style texts that end with a backslash.
struct GenerationSettings {
  std::string ProjectName;
  std::string ClientSourceDir;
  std::string Dataset;
  std::string DataSource;
  std::string DatabaseName;
  std::string UserName;
  std::string UserLanguage;
  std::string GenMode;
  std::string TemplateRoot;
  std::string TemplateFolder;
  std::string RequestedTemplateVersion;
  std::string TemplateVersion;  // "VB5" is held as "VB432"
  std::string ServerSourceDir;
  std::string ServerEnv;       // without the trailing B of a variant
  std::string PlainServerEnv;  // "Y", or "N" for the B variant
  std::string TaskGroupSuffix;
  std::string ProcGroupSuffix;
  std::string ProjectType;
};

// File mode of each file a job may write: "OLD" (edit the earlier file) or
// "NEW" (start from the template).
struct FileModes {
  std::string Form = "NEW";          // B.FRM
  std::string Control = "NEW";       // C.BAS
  std::string Database = "NEW";      // O.BAS
  std::string Entity = "NEW";        // D.CLS
  std::string TpClient = "NEW";      // T.BAS
  std::string TaskFile = "NEW";      // server task file
  std::string AsciiWorkspace = "NEW";
  std::string ConvWorkspace = "NEW";
  std::string Conversion = "NEW";
  std::string ReadServer = "NEW";
  std::string WriteServer = "NEW";
  std::string WebLayout = "NEW";  // L.ALX
  std::string WebPage = "NEW";    // H.HTM
};

// Values of the running job.
struct JobValues {
  std::string CurrentModule;
  std::string ModulePrefix;  // stem of every file name of the job
  std::string JobKind;       // "M_TAB", "S_TAB", ..., "DICTIONARY_OBJECT"
  std::string JobMode;       // "OLD" or "NEW"
  FileModes Modes;
  std::string gVsModalFlag;  // "Y" for a modal select module
  std::string LogStatusLines;  // each entry CR LF + "Log status: ..."
};

}  // namespace generator
