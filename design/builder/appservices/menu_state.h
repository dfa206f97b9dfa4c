// The main window's menu, toolbar and status-bar state: the record commands
// of the menus and their toolbar pictures for the active child window's
// kind, the popup menus' empty state, the pictures that follow the project,
// the design module, the table, the view and the start aids, the status
// bar's help line and tool-tip timers, the current-table panel, and the
// help box of the focused field.
//
// The operations find the main window's controls by name on gVoMdiFrame
// (menu items, the picture buttons as elements 0 and 1 of one name, the
// timers "toolbar_timer" 0 and 1, the panels) and the pictures on
// gVoToolbarBitmaps (image controls named after the set with "_up",
// "_down" and "_disabled"); a control that is not there is passed over.
#pragma once

#include <string>

namespace appservices {

// Light grey (C0C0C0), the neutral back colour of the panels.
inline constexpr long kLightGrey = 12632256;

void WOLK_DisableRecordMenu();
void WOLK_EnableRecordMenu();
void WOLK_EnableBrowseMenu();
void WOLK_EnableExtFormMenu();
void WOLK_DisableNavImages();
void WOLK_DisablePopupMenus();
void WOLK_SetToolbarImages();
// Mode "ALL", "TOOLBAR" or "IMAGE".
void WOLK_ResetStatusBar(const std::string& mode);
void WOLK_ShowCurrTable();
void WOLK_ShowFieldHelp();

// Forgets the last table and module shown (a new start of the builder).
void ResetShownTableAndModule();

}  // namespace appservices
