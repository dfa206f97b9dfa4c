// A project's settings: the "Const " lines of its main form file
// <project directory>\<project>M.FRM ("Const CurrMware = "ODBC"") and the TP
// environment of the dataset's setup script, checked and loaded into the
// open project's settings (current_project.h) before the project is opened.
#pragma once

#include <functional>
#include <string>

namespace project_files {

// The rest of the first line of `file` holding `label`, without its first
// and last character when `quoted`; false when no line holds it.
bool ReadProjectConstant(const std::string& file, const std::string& label, bool quoted, std::string& value);

// The signed-in dataset's setup file in the project directory `directory`:
// the first existing of <DATASET>S.COM, <DATASET>S.BAT and <dataset>s.csh
// ("_SETUP" / "_setup" with the long names). True when one exists, with its
// path in `path`; false with the last name tried in `path`.
bool FindDatasetSetupFile(const std::string& directory, std::string& path);

// Set by the main window: writes the pending generation list of the project
// being left (its <project>M.GEN), while the builder's state still is that
// project's.
extern std::function<void(const std::string&)> gWriteGenList;

// Status "" when the project may be opened (its settings are loaded);
// "OPEN" the main form file cannot be opened, "CURR" no CurrMware line,
// "V21" no CurrVBversion line, "TPENV" the dataset setup file check failed,
// with the message to show in `project`. On the way to "" the generation
// list of the open project (gVsProject) is written before the new
// project's settings replace its own. A refused project leaves every
// setting as it was: the project that stays open keeps its middleware and
// its dataset's TP environment.
void bldrReadProjectSettings(std::string& project, std::string& status);

// Shows the Project menu's commands and the Visual Basic toolbar images that
// suit the project's type and client kind.
void SetProjectCommands();

}  // namespace project_files
