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

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

}  // namespace

std::string MenuItemProcedure(const std::string& module, const std::string& project, const std::string& version) {
  const std::string m = platform::ToLowerAscii(module);
  const std::string& P = project;
  const std::string q = "\"";
  if (version == "VB432" || version == "VB5") {
    const std::string hyphens = "'" + std::string(67, '-');
    return Lines({"Private Sub " + m + "_item_Click ()", "", hyphens, "' Activate Design Module " + m, hyphens, "",
                  "    On Error GoTo " + m + "_item_click_EH", "",
                  "    Call " + m + "B.Activate(" + q + P + "M" + q + ", 0, " + q + "WOLK_TOP_MENU" + q +
                      ", CInt(Me.Left), CInt(Me.Top))",
                  "", "    Exit Sub", "", m + "_item_click_EH:", "", "' Error occurred, show error message", "",
                  "    Call WOLK_ShowErrorMessage(gVsEventText & " + q + " " + P + "M, " + m + "_item_Click" + q + ")",
                  "    Exit Sub", "End Sub"});
  }
  return Lines({"Private Sub " + m + "_item_Click ()", "", "' Activate Design Module " + m, "",
                "    Call " + m + "c_Act(" + q + P + "M" + q + ", 0, " + q + "WOLK_TOP_MENU" + q + ", Me)",
                "End Sub"});
}

void AddModuleMenuItem(const std::string& module) {
  const std::string m = platform::ToLowerAscii(module);
  const std::string file = project_files::ProjectMainFormFile();
  if (Search(file, "Begin VB.Menu " + m + "_item") == "Y") return;
  appservices::WOLK_ResetStatusBar("ALL");
  platform::forms::Screen().SetMousePointer(platform::forms::vbHourglass);
  design::SetStatusBarInfo("Updating Project MDIform file...");
  std::string result = InsertBefore(file, "Begin VB.Menu WOLK_End_Application",
                                    Lines({"      Begin VB.Menu " + m + "_item", "         Caption = \"" + m + "\"",
                                           "      End"}));
  if (result == "Y" && Search(file, "Sub " + m + "_item_Click ()") != "Y")
    result = InsertBefore(file, "Sub about_item_Click",
                          MenuItemProcedure(module, appservices::gVsProject, project_files::CurrVBversion));
  platform::forms::Screen().SetMousePointer(platform::forms::vbDefault);
  if (result != "Y") {
    platform::forms::MsgBox("Error while editing file " + file, platform::forms::vbOKOnly, design::gVsAppTitle);
    return;
  }
  project_files::gVsEditedFileWord = "MDIform";
}

}  // namespace wizards
