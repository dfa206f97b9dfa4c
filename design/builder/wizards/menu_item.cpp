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
#include "design/builder/project_manager/project_edits.h"
#include "design/builder/wizards/module_wizards.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace wizards {

namespace {

std::string Search(const std::string& file, const std::string& text) {
  std::string value, result;
  project_files::WOLK_EditTextFile("N", file, file, file, "ONE", "SEARCH_INFO", text, "", value, result);
  return result;
}

std::string InsertBefore(const std::string& file, const std::string& anchor, std::string text) {
  std::string result;
  project_files::WOLK_EditTextFile("Y", file, project_files::ProjectWorkFile(), file, "ONE", "INSERT_BEFORE", anchor,
                                   "", text, result);
  return result;
}

}  // namespace

void AddModuleMenuItem(const std::string& module) {
  const std::string m = platform::ToLowerAscii(module);
  const std::string file = project_files::ProjectMainFormFile();
  if (Search(file, project_manager::MenuBlockPrefix(project_files::CurrVBversion) + m + "_item") == "Y") return;
  appservices::WOLK_ResetStatusBar("ALL");
  platform::forms::Screen().SetMousePointer(platform::forms::vbHourglass);
  design::SetStatusBarInfo("Updating Project MDIform file...");
  const std::string& version = project_files::CurrVBversion;
  std::string result = InsertBefore(file, project_manager::MenuBlockPrefix(version) + "WOLK_End_Application",
                                    project_manager::MenuItemBlock(module, version));
  if (result == "Y" && Search(file, "Sub " + m + "_item_Click ()") != "Y")
    result = InsertBefore(file, "Sub about_item_Click",
                          project_manager::MenuItemProcedure(module, appservices::gVsProject, version));
  platform::forms::Screen().SetMousePointer(platform::forms::vbDefault);
  if (result != "Y") {
    platform::forms::MsgBox("Error while editing file " + file, platform::forms::vbOKOnly, design::gVsAppTitle);
    return;
  }
  project_files::gVsEditedFileWord = "MDIform";
}

}  // namespace wizards
