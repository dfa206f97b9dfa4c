// A program in real windows (its --gui start): the start-up and every window
// after it drawn by the Qt view of the form run time (platform/forms/qt),
// with boxes, dialogs and popups as Qt's, until the program's main window
// is gone. Only programs in window mode link this library.
#pragma once

#include <functional>
#include <string>

#include "platform/appframe/headless.h"

namespace appframe::qt {

// Opens the windows of `program` on the display: false, with the reason on
// standard error and `otherwise` (how to run it instead), where no display
// can be reached; else Qt's application is there and the run time's screen
// is the one the windows are on, so that a window that centres itself is in
// the middle of it.
bool OpenDisplay(const std::string& program, const std::string& otherwise);

// Runs `start` (which shows the main window; false when the program ended
// there) in windows, then Qt's events and the run time's timers while
// `running` holds. Writes the journal to `journal_path` unless it is empty.
// The exit code: 0, or 1 when a run-time error ended the program or the
// journal could not be written.
int RunInWindows(const std::string& program, const std::string& journal_path, const std::function<bool()>& start,
                 const std::function<bool()>& running);

// A tool client in windows: `program --gui [--journal FILE] [its own
// arguments]`; the start-up is `program.start` with the rest of the command
// line, and the program runs while its frame is loaded.
int RunToolInWindows(int argc, char** argv, HeadlessProgram& program);

}  // namespace appframe::qt
