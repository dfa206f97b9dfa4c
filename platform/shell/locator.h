// Finds the Linux program behind a program the system names: a Windows path
// ("C:\PRAVIK\BIN\TELMIR.EXE", "D:\VB\VB32.EXE"), a bare program name
// ("VB5.EXE"), or a class name whose server the original platform would
// start ("InternetExplorer.Application", "HTML.Layout", "MSDEV.APPLICATION").
//
// Where the answer comes from, first match wins:
// 1. the environment variable PRAVIK_PROGRAM_<NAME>, NAME being the last
//    component of the name in upper case with every character other than a
//    letter or digit made "_" (TELMIR.EXE -> PRAVIK_PROGRAM_TELMIR_EXE,
//    InternetExplorer.Application -> PRAVIK_PROGRAM_INTERNETEXPLORER_APPLICATION);
// 2. the section [Programs] of SHELL.INI in the Windows directory, by key
//    (compared without regard to case): the whole name as given, then its
//    last component, then that component without its extension;
// 3. for a path: the file itself (Windows path converted, case ignored),
//    else the file of the same name without its extension in the same
//    folder (TELMIR.EXE -> telmir), when it is executable;
// 4. for a bare name: the same name in a folder of PATH;
// 5. the program map of the installation: the section [Programs] of
//    PROGRAMS.INI in the folder of the running program, by key as in step 2.
//    The build writes one beside each program that starts others, naming
//    the built programs, so a built tree finds its own programs; an
//    installation ships its own.
//
// A value of steps 1 and 2 is a command: a program followed by arguments
// that go before the caller's, split like any command line (SplitArguments,
// so a path with blanks stands in double quotes). A program without a slash
// is looked up in PATH. Programs that do not exist on Linux (Visual Basic,
// the ActiveX Control Pad, Visual InterDev) exist only as such settings.
//
//   [Programs]
//   TELMIR.EXE=/opt/pravik/bin/telmir
//   VB5.EXE=/opt/pravik/bin/pravik-vb-standin
//   InternetExplorer.Application=xdg-open
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

struct ProgramCommand {
  std::filesystem::path executable;
  std::vector<std::string> arguments;  // go before the caller's arguments
};

// SHELL.INI in the Windows directory (found without regard to case).
std::filesystem::path ShellSettingsFile();

// A value of SHELL.INI, read as every settings file is (platform/profile):
// section and key compared without regard to case, blanks around the value
// removed, quotes kept; nullopt when the file, the section or the key is
// missing. Lines beginning with ";" are comments.
std::optional<std::string> ShellSetting(std::string_view section, std::string_view key);

// PROGRAMS.INI in the folder of the running program (step 5).
std::filesystem::path ProgramMapFile();

// The environment variable that overrides the program `name` (step 1).
std::string ProgramOverrideVariable(std::string_view name);

// The program behind `name`; nullopt when none is found or the configured
// program does not exist.
std::optional<ProgramCommand> LocateProgram(std::string_view name);

// The executable file that `program` names: a path is taken when it is an
// executable file; a name without a slash is looked up in PATH.
std::optional<std::filesystem::path> FindExecutable(std::string_view program);

}  // namespace platform::shell
