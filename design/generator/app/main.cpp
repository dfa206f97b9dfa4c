// telmir: the generator. Started by the builder for one project with
// "project,,client source folder" on its command line and the design-database
// password as the first line of its standard input; generates every job of
// the project's request and writes each job's log.
#include <optional>
#include <string>
#include <vector>

#include "design/generator/app/steps.h"
#include "design/generator/driver/console_ui.h"
#include "design/generator/app/odbc_design_database.h"
#include "design/generator/driver/startup.h"
#include "platform/shell/cmdline.h"
#include "platform/shell/windows.h"

int main(int argc, char** argv) {
  // Held until the process ends: while it is held the generator's window
  // counts as open for the builder and for a second generator.
  static std::optional<platform::shell::WindowLock> window;

  generator::StartInput input;
  input.CommandLine = platform::shell::ProcessArguments(argc, argv);
  // "project,,folder" given as one quoted argument (a folder with blanks):
  // the quotes belong to the command line, not to the folder.
  if (std::vector<std::string> args = platform::shell::SplitArguments(input.CommandLine); args.size() == 1)
    input.CommandLine = args.front();
  input.PasswordFd = 0;
  input.AcquireSingleInstance = [] {
    window = platform::shell::WindowLock::Acquire(platform::shell::kGeneratorWindowTitle);
    return window.has_value();
  };
  generator::ConsoleUi ui;
  generator::OdbcDesignDatabase db;
  return generator::RunGenerator(input, ui, db, generator::app::GenerationStepsOfThisBuild());
}
