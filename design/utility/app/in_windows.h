// The utility in real windows (saphen --gui): the main window UTILITY and
// every form it opens drawn by the Qt view of the form run time, until the
// main window is closed.
#pragma once

#include <string>

namespace utility {

// Shows the utility's main window in windows and runs until it is unloaded;
// writes the journal to `journal_path` unless it is empty. The exit code.
int RunInWindows(const std::string& journal_path);

}  // namespace utility
