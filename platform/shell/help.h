// Help requests of the original platform's help viewer (WinHelp): a help
// file, a command and its topic (a context number or a keyword). Each request
// is recorded (HelpRecord). When a viewer is configured, it is started,
// without waiting, with three arguments: the help file as a native path, the
// command word ("context", "key", "partialkey", "contents", "quit") and the
// topic (the context number in decimal, the keyword, or empty).
//
// The viewer is the command in the environment variable PRAVIK_HELP_VIEWER,
// else the value "Viewer" of the section [Help] of SHELL.INI (locator.h); a
// command is a program followed by arguments of its own, split like a
// command line. Without a viewer the request is only recorded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

enum class HelpCommand {
  kContext,     // open the file at a context number
  kKey,         // open the topic of a keyword
  kPartialKey,  // open the keyword search, starting at a (possibly empty) key
  kContents,    // open the contents topic
  kQuit,        // close the viewer
};

// The command word passed to a viewer.
std::string_view HelpCommandWord(HelpCommand command);

struct HelpRequest {
  std::string file;  // as the caller named it (a Windows path as a rule)
  HelpCommand command = HelpCommand::kContext;
  std::uint32_t context = 0;  // for kContext
  std::string key;            // for kKey and kPartialKey
};

// Records the request and hands it to the viewer, if one is configured.
// False only when a configured viewer could not be started.
bool ShowHelp(const HelpRequest& request);

std::vector<HelpRequest> HelpRecord();
void ClearHelpRecord();

}  // namespace platform::shell
