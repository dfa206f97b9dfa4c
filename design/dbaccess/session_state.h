// Process-wide state of the design tools that the access library reads and
// writes: the login values shared with the sign-in, the page settings of the
// paged queries, and the few globals of the main window and the project
// windows that the library looks at. The builder, the generator and the
// utility all link this library, so the state lives here, below all of them;
// the windows that own a value set it.
#pragma once

#include <functional>
#include <string>

namespace platform::forms {
class Form;
}  // namespace platform::forms

namespace design {

// Login values (sign-in, start aid, session services).
extern std::string gVsDataSource;      // data source name, or the path of a database file
extern std::string gVsDataSourceText;  // data source as the prompted login returned it
extern std::string gVsDbUser;
extern std::string gVsDbPassword;      // kept in memory only
extern std::string gVsDbName;          // database added to the connect string when not empty
extern std::string gVsConnectResult;   // "QUIT" or "CONNERROR" after a failed prompted connect
extern std::string gVsDataset;         // the signed-in dataset name, upper case

// Main window state read by the library.
extern std::string gVsAppTitle;        // title of every message box
extern std::string gVsNewLine;         // a line feed
extern std::string gVsDriverKind;      // DriverKind of the open design database
extern std::string gVsProjectType;     // "ClientOnly", "ServerOnly", "ClientAndServer" or empty

// The status word of the last record operation ("SUCCESSFUL_I/O ", "NOT_FOUND      ",
// "ODBC_UNEXPERROR", ...).
extern std::string gVsIoStatus;

// Paged queries of the find and browse windows.
extern int gViRowsPerPage;
extern int gViPageNr;

// The status panel of the main window ("status_bar_info"): the texts are
// shown on it and read back from it (what it shows is the status text, also
// once the main window has cleared it). Without a main window they are
// remembered here.
void SetStatusBarInfo(const std::string& text);
const std::string& StatusBarInfo();
// The builder's main window installs its panel: `caption` answers the
// caption of the panel shown, or nullptr while there is none.
void SetStatusBarInfoPanel(std::function<std::string*()> caption);

// The window that owns the login window of a prompted connect; the sign-in
// sets it before a prompted login and clears it when it unloads (nullptr:
// the window in front owns it).
extern platform::forms::Form* gVoPromptParent;

// The window that owns prompts and message boxes of the library
// ("gVoPromptParent"); the library asks it to repaint after each box.
void RepaintPromptParent();
void SetPromptParentRepaint(std::function<void()> repaint);

}  // namespace design
