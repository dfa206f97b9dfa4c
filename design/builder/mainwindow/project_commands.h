// The project commands of the main window: New Project, Open Project,
// Delete Project, the five recent projects of the File menu, and the
// Project menu items that hand a command word to the Project and Design
// Manager.
#pragma once

namespace mainwindow {

class MainMenu;

void WireProjectCommands(MainMenu& frame);
// The menu commands whose windows and tools have not come yet: each tells
// the user what it needs.
void WireUnfinishedCommands(MainMenu& frame);
// Reopens the project of File menu item project<n>_item.
void OpenRecentProject(MainMenu& frame, int n);
// The design-module wizards, modal; New resets gVsGenFromWizard after it.
void ShowNewModuleWizard();
void ShowAddModuleWizard();

}  // namespace mainwindow
