// telmir: the generator. Started by the builder for one project with
// "project,,client source folder" on its command line and the design-database
// password as the first line of its standard input; generates every job of
// the project's request and writes each job's log. With --gui (first) it
// shows its progress window and its messages in windows; otherwise the
// progress lines and messages go to standard error.
//
//   telmir [--gui] "PROJECT,,CLIENT-SOURCE-FOLDER"
//
// The windows are another build of this program, telmir-windows beside it,
// so that a generation without them loads no window library: telmir --gui
// becomes telmir-windows (the same process, the same command line).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "design/generator/app/steps.h"
#include "design/generator/driver/console_ui.h"
#include "design/generator/app/odbc_design_database.h"
#include "design/generator/driver/startup.h"
#include "platform/shell/cmdline.h"
#include "platform/shell/windows.h"
#ifdef PRAVIK_WITH_QT
#include "design/generator/app/in_windows.h"
#endif

int main(int argc, char** argv) {
  // Held until the process ends: while it is held the generator's window
  // counts as open for the builder and for a second generator.
  static std::optional<platform::shell::WindowLock> window;

  const bool gui = argc > 1 && std::string(argv[1]) == "--gui";
#ifndef PRAVIK_WITH_QT
  if (gui) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path windows = self.parent_path() / "telmir-windows";
    if (!ec && !self.empty()) ::execv(windows.c_str(), argv);
    std::fprintf(stderr, "telmir: no windows: %s cannot be started (%s)\n", windows.c_str(),
                 ec ? ec.message().c_str() : std::strerror(errno));
    return 2;
  }
#endif
  if (gui) {
    // The rest of the command line is the generator's own.
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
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
  // Started by hand without its command line: say what it takes before it
  // asks for the missing pieces (without a terminal nobody can answer).
  if (platform::shell::SplitArguments(input.CommandLine).empty())
    std::fputs("usage: telmir \"PROJECT,,CLIENT-SOURCE-FOLDER\" (the design database's password as the first "
               "line of standard input)\n",
               stderr);
  generator::OdbcDesignDatabase db;
  int status = 0;
  if (gui) {
#ifdef PRAVIK_WITH_QT
    status = generator::app::RunInWindows(input, db, generator::app::GenerationStepsOfThisBuild());
#endif
  } else {
    generator::ConsoleUi ui;
    status = generator::RunGenerator(input, ui, db, generator::app::GenerationStepsOfThisBuild());
  }
  // A second generator (kExitAlreadyRunning) ends without a word.
  return status;
}
