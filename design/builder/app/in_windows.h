// The builder in real windows (ornave --gui): the main window's start-up and
// every window after it drawn by the Qt view of the form run time, with boxes,
// dialogs and popups as Qt's, until the main window is closed.
#pragma once

#include <string>

namespace mainwindow {
class MainMenu;
}

namespace builder_app {

// Shows `frame` in windows and runs until it is unloaded; writes the journal
// to `journal_path` unless it is empty. Returns the exit code.
int RunInWindows(mainwindow::MainMenu& frame, const std::string& journal_path);

}  // namespace builder_app
