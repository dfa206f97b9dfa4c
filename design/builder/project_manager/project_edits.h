// The lines that the explorer and the New Design Module wizard write into
// the open project's main form file for a design module that is an item of
// the application menu, and the progress step of a module's removal from
// the project files.
#pragma once

#include <string>

namespace project_manager {

// The menu item block of `module` (three lines joined by CR LF) for the
// Visual Basic version `version` ("VB3" writes "Begin Menu ").
std::string MenuItemBlock(const std::string& module, const std::string& version);
// The Click procedure that opens `module` from the menu of project
// `project` (without "M"), in the form of `version`.
std::string MenuItemProcedure(const std::string& module, const std::string& project, const std::string& version);
// The begin line prefix of a menu block: "Begin VB.Menu ", "Begin Menu " for VB3.
std::string MenuBlockPrefix(const std::string& version);
// The progress step, in percent per edited file, of a module's removal
// from the project file and the server build files of TP environment `env`.
int RemovalProgressStep(const std::string& env);
// The main form file and its work file of the open project.
std::string MainFormFile();
std::string MainFormWorkFile();

}  // namespace project_manager
