#include "design/builder/project_files/project_windows.h"

namespace project_files {

std::string gVsProjOptionsLaunch;

ProjSetup::ProjSetup() : Form("proj_setup") {
  Caption = "Project Options";
  com_cancel.Caption = "&Cancel";
  com_cancel.Cancel = true;
  com_cancel.Click += [this] { Unload(); };
}

}  // namespace project_files
