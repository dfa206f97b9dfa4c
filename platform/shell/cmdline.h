// Command lines as the system writes them: one text holding the program and
// its arguments ("C:\PRAVIK\BIN\TELMIR.EXE DEMO,,C:\PRAVIK\SRC",
// "VB32.EXE /MAKE "C:\My Projects\DEMOM.VBP""). A started program gets its
// arguments split by the rules of the original platform's C run time, and
// can still read the text after the program name exactly as it was written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// Environment variable through which the launcher hands a started program
// the argument text exactly as the starter wrote it.
inline constexpr char kCommandLineVariable[] = "PRAVIK_COMMAND_LINE";

// Splits an argument text into arguments:
// - arguments are separated by blanks and tabs outside double quotes;
// - a double quote starts or ends a quoted part (blanks in it are kept); the
//   quotes themselves are dropped; inside a quoted part "" is one quote;
// - 2n backslashes before a quote give n backslashes and the quote acts as
//   above; 2n+1 backslashes before a quote give n backslashes and a literal
//   quote;
// - backslashes not followed by a quote are taken as they stand;
// - "" alone is an empty argument; an unclosed quote runs to the end.
std::vector<std::string> SplitArguments(std::string_view text);

// The program part of a command line and the text after it.
struct ProgramAndArguments {
  std::string program;    // quotes removed
  std::string arguments;  // the rest, leading blanks removed, otherwise untouched
  bool quoted = false;    // the program part held a double quote
};

// Takes the program part the way the original platform does for a program
// name: up to the first blank or tab outside double quotes, quotes dropped,
// no backslash rules (paths keep their backslashes).
ProgramAndArguments SplitProgram(std::string_view command_line);

// The argument in a form that SplitArguments gives back unchanged.
std::string QuoteArgument(std::string_view arg);

// The arguments quoted and joined with single blanks.
std::string JoinArguments(const std::vector<std::string>& args);

// The text after the program name of the running program, as its starter
// wrote it: the launcher's kCommandLineVariable when it matches argv (a
// variable inherited from some earlier start does not), else the arguments
// of argv joined by JoinArguments.
std::string ProcessArguments(int argc, const char* const* argv);

}  // namespace platform::shell
