// The headless run of a tool client: the command line's --script and
// --journal, the script read against a frame with the program's menu, the
// start-up run by the scripted user, and the summary printed at the end.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/appframe/frame.h"
#include "platform/forms/form.h"

namespace appframe {

struct HeadlessProgram {
  std::string name;         // "dresko": the prefix of its error lines
  std::string usage;        // printed when no script is named
  std::string note_prefix;  // the journal notes the summary prints
  // A frame with the program's menu, for checking the script's menu steps.
  std::function<std::unique_ptr<platform::forms::MdiForm>()> names;
  // The program's main frame once the start-up made it.
  std::function<platform::forms::MdiForm*()> frame;
  // The start-up; false when the program ended there.
  std::function<bool(const CommandLineInfo&)> start;
  // The closing line of a run that did not fail (started: what start gave);
  // may set the exit code.
  std::function<std::string(bool started, int& rc)> ending;
  // Runs at the end whatever happened (before the run time ends).
  std::function<void()> finish;
};

// Whether the command line asks for real windows (--gui): the program then
// runs through appframe::qt::RunToolInWindows where it was built with them.
bool WantsWindows(int argc, char** argv);

// Runs the program headless; the exit code.
int RunHeadless(int argc, char** argv, HeadlessProgram& program);

// A whole number from the environment within [min, max]; nullopt when the
// variable is unset or holds anything else.
std::optional<long> EnvironmentNumber(const char* name, long min, long max);

}  // namespace appframe
