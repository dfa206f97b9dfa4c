// The Project Options window that the main window opens from its Project
// menu and popup (project_dialogs.h), and the launch word it resets.
#pragma once

#include <string>

#include "design/builder/project_files/project_dialogs.h"

namespace project_files {

// Set to "00" by the Project menu before and after Project Options.
extern std::string gVsProjOptionsLaunch;

}  // namespace project_files
