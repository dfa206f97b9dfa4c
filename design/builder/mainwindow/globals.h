// The builder-wide values that the main window's start-up writes first: the
// dataset's directories and data source, the server options, the reload
// advice of the Visual Basic launchers, and the state words of the toolbar
// customising and the open project's Visual Basic version. The session,
// dataset and state words shared with the start-up services live in
// design/builder/appservices/app_state.h and design/dbaccess/session_state.h.
#pragma once

#include <functional>
#include <string>

namespace mainwindow {

extern std::string gVsDatasetSourceName;
extern std::string gVsProjectTemplateDirectory;
extern std::string gVsProjectDirectory;
extern std::string gVsModulesDirectory;
extern std::string gVsProjectExeDirectory;
extern std::string gVsServerDirectory;
extern std::string gVsTpLongNames;  // "Y" or "N"
extern std::string gVsGenType;
extern std::string gVsVbReloadAdvice;
extern std::string gVsGenFromWizard;       // "Y" while the new-module wizard requests a generation
extern std::string gVsToolbarCustomizing;  // "Y" while the Customize Toolbars dialog is loaded
extern std::string gVsVbVersion;
extern int gVfDragOffsetX;
// The next toolbar tip: its text, place (twips in the main window's client
// area) and width.
extern std::string gVsToolTipText;
extern int gViToolTipLeft, gViToolTipTop,
    gViToolTipWidth;  // where in the dragged toolbar image the press was (twips)      // "VB3", "VB4", "VB432", "VB5"

// The advice text appended after "The project " by the Visual Basic
// launchers.
std::string VbReloadAdvice();

// Set by the program for the runs of the builder that start with the
// guided tour: the main window's first activation shows the Project and
// Design Manager, then runs this (the tour, modal), then ends the builder.
extern std::function<void()> gStartWithGuidedTour;

// Puts every value above back to its state before a start-up.
void ResetMainWindowGlobals();

}  // namespace mainwindow
