// A design module's lines in the open project's client project file
// (<project directory>\<project>M.VBP or M.MAK) and its end-routine call in
// the project's main form file: added by bldrAddModuleToProject, taken out
// by bldrRemoveModuleFromProject. Both report through `status` (0 or -1)
// and `message` and show nothing themselves.
#pragma once

#include <functional>
#include <string>

namespace project_files {

// The file paths of the open project (Windows form, as the settings give them).
std::string ClientProjectFile();
std::string ProjectMainFormFile();
std::string ProjectWorkFile();

// Adds the lines of the module whose short name is `key`.
void bldrAddModuleToProject(const std::string& key, int& status, std::string& message);

// Takes the module's client lines out; in mode "REM" also its X module line
// and its end-routine call (the module leaves the project).
void bldrRemoveModuleFromProject(const std::string& key, const std::string& mode, int& status,
                                 std::string& message);

// Whether extended form `n` (1 to 8) of `module` holds a field: "Y" or "N".
void bldrHasExtendedForm(const std::string& module, int n, std::string& answer);

// The server-build routines of the TP environments: (result, message, short
// name, building block) for an addition, (result, message, short name) for a
// removal; the server build files' routines (server_build.h) unless a caller
// puts others in. Without one the environment has no server build files to
// edit.
using AddServerModule = std::function<void(std::string&, std::string&, const std::string&, const std::string&)>;
using RemoveServerModule = std::function<void(std::string&, std::string&, const std::string&)>;
extern AddServerModule gAddServerModule;
extern RemoveServerModule gRemoveServerModule;

}  // namespace project_files
