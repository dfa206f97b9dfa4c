// The project windows of the project-file services that the main window
// shows: Project Options "proj_setup". Its pages come with the project
// options themselves; here it is the window's frame, closed by Cancel.
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace project_files {

// Set to "00" by the Project menu before and after Project Options.
extern std::string gVsProjOptionsLaunch;

class ProjSetup : public platform::forms::Form {
 public:
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  ProjSetup();
};

}  // namespace project_files
