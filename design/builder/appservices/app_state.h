// Process-wide state of the builder's start-up and application services.
// The login values that the access library reads (gVsDataSource,
// gVsDbUser, ...) live in design/dbaccess/session_state.h; the values here
// are the builder's own: the session, the dataset, the settings mirrors and
// the state words that the menus, the toolbars and the pending-command
// protocol share.
#pragma once

#include <string>

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"

namespace platform::forms {
class Form;
class MdiForm;
class Control;
}  // namespace platform::forms

namespace appservices {

// Session.
extern std::string gVsMiddleware;    // "ODBC"
extern std::string gVsSessionState;  // "", "ACTIVE", "INACTIVE"
extern design::ConnectionRecord gVtConnection;

// Dataset and sign-in.
extern std::string gVsDatasetDataSource;  // the dataset's data source, or the marker "CHECK_OTHER_DSET"
extern std::string gVsDateLiteral;
extern std::string gVsWolkExeDir;
extern std::string gVsBatchQueue;
extern std::string gVsPrintQueue;

// Windows.
extern platform::forms::MdiForm* gVoMdiFrame;      // the main window
using design::gVoPromptParent;                     // owner of the login window of a prompted connect
extern platform::forms::Form* gVoPopupForm;        // the window whose popup menu is open
extern platform::forms::Form* gVoToolbarBitmaps;   // the picture store of the toolbars
extern platform::forms::Form* gVoStatusLabel;      // the tool-tip window
extern platform::forms::Form* gVoCurrDbView;       // the window "Current DB View"
extern platform::forms::Control* gVoFocusField;    // the field that last took the focus

// State words of the main window and its children.
extern std::string gVsMdiMenus;
extern std::string gVsProject;
extern std::string gVsProjectClient;
extern std::string gVsCurrModule;
extern std::string gVsCurrBuildBlock;
extern std::string gVsCurrTable;
extern std::string gVsCurrView;
extern std::string gVsToolTipShown;
extern std::string gVsPendingCommand;
extern std::string gVsFieldCheck;
extern std::string gVsSkipFieldCheck;
extern std::string gVsHelpText1, gVsHelpText2, gVsHelpText3, gVsHelpText4, gVsHelpText5, gVsHelpText6,
    gVsHelpText7;
extern std::string gVsHelpLabel;

// Settings mirrors of the main window, shown and written back by the
// options dialog.
extern std::string gVsShowTooltips, gVsNewInDictMenu, gVsNewInDesMenu, gVsRecordBrowseMtab, gVsCommandButtonsMtab,
    gVsCommandButtonsStab;
// The first two under the design-module windows' names for them: "Y" while
// a window shows its browse buttons, and its own row of command buttons.
extern std::string& gVsFormBrowseButtons;
extern std::string& gVsFormButtons;
// The row of command buttons under the dictionary windows' name for it.
extern std::string& gVsCmdButtonsMtab;
// Both under the view window's names for them.
extern std::string& gVsBrowseMtab;
extern std::string& gVsButtonsMtab;
extern std::string gVsVbExeDir, gVsVb416ExeDir, gVsVb432ExeDir, gVsVb5ExeDir, gVsVb4DefaultExe;
extern std::string gVsOptionsTab;  // the options dialog's tab shown last: "VIEW", "ENV", "CODE"

// The colours of the current-table and current-module panels.
extern long CurrTableBackColor1, CurrTableForeColor1, CurrTableBackColor2, CurrTableForeColor2;
extern long CurrModBackColor1, CurrModForeColor1, CurrModBackColor2, CurrModForeColor2;

}  // namespace appservices
