// The project commands of the main window: New Project, Open Project,
// Delete Project, the five recent projects of the File menu, and the
// Project menu items that hand a command word to the Project and Design
// Manager.
#pragma once

#include <string>

namespace mainwindow {

class MainMenu;

void WireProjectCommands(MainMenu& frame);
// Show Server COM Objects and the Dictionary menu's two Visual Basic commands.
void WireServerAndDictionaryCommands(MainMenu& frame);
// The Visual Basic and web tools of the Project menu.
void WireVbTools(MainMenu& frame);
// After a project window: when it opened or created a project other than
// `before`, takes over its Visual Basic version and shows the managers;
// true then.
bool AfterProjectWindow(const std::string& before);
// Reopens the project of File menu item project<n>_item.
void OpenRecentProject(MainMenu& frame, int n);
// The design-module wizards, modal; New resets gVsGenFromWizard after it.
void ShowNewModuleWizard();
void ShowAddModuleWizard();

}  // namespace mainwindow
