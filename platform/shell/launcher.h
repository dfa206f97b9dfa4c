// Starts external programs without a shell and keeps a record of every start.
//
// A start never goes through /bin/sh: the program is located (locator.h),
// its arguments are split as the original platform splits a command line
// (cmdline.h), and the process is created with fork and exec. Metacharacters
// of a shell (;, |, $, `, >, ...) reach the program as they stand.
//
// Data for the program's standard input (the generator receives the design
// database password there) is written into a pipe that is closed afterwards;
// without data, standard input is /dev/null. That data never appears in the
// launch record or its log file, which hold only whether there was any.
//
// The launch record: every start, successful or not, is appended to an
// in-memory list (LaunchRecord) and, when the environment variable
// PRAVIK_LAUNCH_LOG names a file, as one line to that file, opened for
// appending. A line holds, separated by tabs: the time (UTC, ISO 8601),
// "started" or "failed", the process id (0 when failed), the program as the
// caller named it, the executable, the working directory ("-" for none),
// "stdin" or "-", "wait" or "nowait", and the arguments as one command line
// (JoinArguments). Tabs, line ends and backslashes inside a field are written
// as \t, \n, \r and \\.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/shell/locator.h"

namespace platform::shell {

struct LaunchOptions {
  // Working directory of the program; none: the caller's.
  std::optional<std::filesystem::path> working_directory;
  // Bytes written to the program's standard input, then end of input.
  std::optional<std::string> standard_input;
  // Wait until the program has ended and report its exit status.
  bool wait = false;
};

struct ExitStatus {
  int code = 0;    // exit code when the program ended normally
  int signal = 0;  // the signal that ended it, else 0
  bool Success() const { return signal == 0 && code == 0; }
};

struct LaunchResult {
  bool started = false;
  pid_t pid = 0;
  std::optional<ExitStatus> exit;  // set when waited for
  std::string error;               // why the start failed
  int error_number = 0;            // the system's error number of the failure (errno)
};

struct LaunchEntry {
  std::string program;                // as the caller named it
  std::filesystem::path executable;   // empty when not found
  std::vector<std::string> arguments; // without the program itself
  std::optional<std::filesystem::path> working_directory;
  bool standard_input = false;        // whether data was written (never the data)
  bool wait = false;
  bool started = false;
  pid_t pid = 0;
};

// Starts a command line as the system writes it: the program part names the
// program for LocateProgram; the rest is split by SplitArguments and goes
// after the located command's own arguments. An unquoted program part that
// holds blanks ("C:\Program Files\VB\VB5.EXE /MAKE x") is tried as the
// original platform does: the shortest blank-ended prefix that names a
// program wins. The started program finds the argument text, exactly as
// written, with ProcessArguments.
LaunchResult StartCommandLine(std::string_view command_line, const LaunchOptions& options = {});

// Starts the program `name` (looked up with LocateProgram) with arguments.
LaunchResult StartProgram(std::string_view name, const std::vector<std::string>& arguments,
                          const LaunchOptions& options = {});

// Starts an already located command.
LaunchResult StartCommand(std::string_view name, const ProgramCommand& command,
                          const std::vector<std::string>& arguments, const LaunchOptions& options = {});

// Waits for a program started without waiting; nullopt when the time ran
// out or the process is not one of ours. Without a limit, waits until it ends.
std::optional<ExitStatus> WaitForExit(pid_t pid, std::optional<std::chrono::milliseconds> limit = std::nullopt);

// Collects the exit status of every program started without waiting that has
// ended meanwhile, so that none lingers as a zombie (done at every start).
void ReapFinished();

// The record of this process's starts, oldest first.
std::vector<LaunchEntry> LaunchRecord();
void ClearLaunchRecord();

}  // namespace platform::shell
