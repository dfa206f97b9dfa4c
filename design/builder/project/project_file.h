// The client-side files of a new project, made from the templates of the
// dataset's ProjectTemplate directory through the text-file edit engine:
// the Visual Basic project file <project>M.VBP (M.MAK for VB3), the main
// form file <project>M.FRM with its resource file, and the dataset's
// dictionary object project <DATASET>Y.VBP. Each procedure answers "Y" when
// its file is complete; otherwise it has shown its message, removed what it
// made and answers the edit result letter (or "N").
#pragma once

#include <string>

namespace project {

// What the New Project window hands to the procedures.
struct ProjectSpec {
  std::string name;         // project name, checked before
  std::string title;        // caption of the generated main window
  std::string description;  // holds no double quote
  std::string version;      // "VB3", "VB4", "VB432" or "VB5" (a web client is made as "VB5")
  std::string type;         // "ClientOnly", "ServerOnly" or "ClientAndServer"
  bool odbc = true;         // middleware ODBC, else the TP monitor of tp_env
  std::string tp_env;       // the TP environment text
  bool mts = false;         // compile for MTS
};

// The template of the project file for the version and type, relative to
// the ProjectTemplate directory ("\PROJT\VB5\WOLKPRJC.VBP").
std::string ProjectTemplatePath(const std::string& version, const std::string& type);

// The project file; sets gVsProject to the name first.
std::string CreateVBProjectFile(const ProjectSpec& spec);
// The dataset's dictionary object project, from PROJT\<version>\WOLKPRJY.VBP.
std::string MakeDictObjectProject(const ProjectSpec& spec);
// The main form file and its resource file; sets gVsProject to the name.
std::string MakeMainFormFile(const ProjectSpec& spec);

}  // namespace project
