// The recent projects of the File menu (project1_item .. project5_item of
// the main window) and of the dataset's keys PROJ1 .. PROJ5 in the settings
// file: the open project moves to the top.
#pragma once

#include <string>

namespace project_files {

// Puts gVsProject first in the menu and writes the five entries to the
// settings file; `result` is the edit engine's letter of the last key
// (PROJ5=). A key line the file lacks is not added.
void bldrUpdateRecentProjects(std::string& result);

}  // namespace project_files
