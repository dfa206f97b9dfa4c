// The application menu item of a new design module: a menu line in front of
// the exit item of the open project's main MDI form file and a Click
// procedure, in front of the About item's, that opens the module's form.
#include <string>
#include <vector>

#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/app_state.h"
#include "design/builder/project_files/client_project.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_manager/explorer_files.h"
#include "design/builder/project_manager/project_edits.h"
#include "design/builder/wizards/module_wizards.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace wizards {

void AddModuleMenuItem(const std::string& module) {
  const std::string file = project_files::ProjectMainFormFile();
  if (project_manager::MenuItemInMainForm(file, module)) return;
  appservices::WOLK_ResetStatusBar("ALL");
  platform::forms::Screen().SetMousePointer(platform::forms::vbHourglass);
  design::SetStatusBarInfo("Updating Project MDIform file...");
  std::string missing;
  // The menu block goes in first and stays when the About procedure's line
  // is missing.
  const std::string result =
      project_manager::AddMenuItemToMainForm(file, module, appservices::gVsProject, project_files::CurrVBversion,
                                             missing, project_manager::kAddedMenuBlockPrefix, true);
  platform::forms::Screen().SetMousePointer(platform::forms::vbDefault);
  if (result != "Y") {
    platform::forms::MsgBox("Error while editing file " + file, platform::forms::vbOKOnly, design::gVsAppTitle);
    return;
  }
  project_files::gVsEditedFileWord = "MDIform";
}

}  // namespace wizards
