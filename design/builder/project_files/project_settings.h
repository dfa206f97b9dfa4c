// The settings of a project read from its main form file
// <project directory>\<project>M.FRM: the middleware, the Visual Basic
// version and the project type.
#pragma once

#include <string>

namespace project_files {

struct ProjectSettings {
  std::string mware;
  std::string vb_version;    // "VB3", "VB4", "VB432", "VB5"
  std::string project_type;  // "ClientOnly", "ServerOnly", "ClientAndServer"
};

// Status "" on success; "OPEN" when the file cannot be opened, "CURR"
// without a "Const CurrMware = " line, "V21" without a
// "Const CurrVBversion = " line. Values are the rest of their lines
// without the quotes; the project type defaults to "ClientAndServer".
std::string bldrReadProjectSettings(const std::string& project_directory, const std::string& project,
                                    ProjectSettings& settings);

}  // namespace project_files
