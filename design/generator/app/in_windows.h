// The generator in windows (telmir --gui): the main window PRAVIKGEN loaded
// for the run and the progress window gen_status that the user follows,
// drawn by the Qt view of the form run time, with message boxes and input
// dialogs as windows. Only a build with Qt 6 has it.
#pragma once

#include "design/generator/driver/startup.h"

namespace generator::app {

// The whole run in windows; the exit status of RunGenerator, or 1 when no
// display can be reached (said on standard error).
int RunInWindows(const StartInput& input, DesignDatabase& db, const GenerationSteps& steps);

}  // namespace generator::app
