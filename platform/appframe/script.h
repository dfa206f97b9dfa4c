// The script of user steps that drives a headless run of a window program
// (the builder, the code library client): one step a line, read into the
// scripted user of the form run time.
//
//   # a comment; blank lines are skipped
// Every step is listed with an example in design/builder/app/README.md. A
// step that names a window, control, node, item or tab that does not exist,
// is not shown or is disabled fails the run (ScriptFailure) with a message
// that names it.
#pragma once

#include <fstream>
#include <functional>
#include <istream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/user.h"

namespace platform::forms {
class MdiForm;
}

namespace appframe {

// Called after each step the user acts, with the step's line as written
// (a program takes its screenshots there), also for steps acted while a
// modal window waits. Answers to boxes, popup menus and file dialogs are
// part of the step that opened them.
using StepHook = std::function<void(const std::string& step)>;

// One line of a script, read but not yet acted.
struct ScriptStep {
  int line = 0;
  std::string text;  // the line as written, trimmed
  std::string verb;  // in lower case
  // Where the step acts: a window, a control (index -1: not an array
  // element) and, for a tree, a node (its key or the path of its texts
  // joined by "/"), or a point within the control.
  struct Place {
    std::string form, control, node;
    int index = -1;
    bool point = false;
    int x = 0, y = 0;
  };
  Place at, to;
  std::string text_arg;  // the text, item, caption, path or prompt
  int number = 0;        // milliseconds, answer, key code, window state, colour
  int shift = 0;         // key shift bits
  int row = 0, col = 0;  // a grid cell
};

// Reads a whole script into steps, without acting any. False with `error`
// ("line 3: ...") on the first line it cannot read.
bool ParseScript(std::istream& script, std::vector<ScriptStep>& steps, std::string& error);

// Adds the steps of `script` to `user`; menu items are looked up on
// `frame`. False with `error` ("line 3: ...") on a line it cannot read.
bool ReadScript(std::istream& script, platform::forms::MdiForm& frame, platform::forms::ScriptedUser& user,
                std::string& error, const StepHook& after_step = {});
// The same for a program whose main window is made by its start-up: menu
// items are checked against `names` (a frame with the same menu) when the
// script is read, and looked up on `frame()` when the step is acted.
bool ReadScript(std::istream& script, const platform::forms::MdiForm& names,
                const std::function<platform::forms::MdiForm*()>& frame, platform::forms::ScriptedUser& user,
                std::string& error, const StepHook& after_step = {});

// What the "await" step runs while it waits (the program's posted work);
// none by default.
void SetScriptPump(std::function<void()> pump);

// The script named on a program's command line ("-": standard input), read
// into `file`; nullptr when it cannot be read (missing, no regular file, or
// longer than a script may be).
std::istream* OpenScript(const std::string& path, std::istringstream& file);

// The journal file of a program's --journal: CheckJournal, before the run,
// answers whether a file can be made there; WriteJournal writes the journal
// by a temporary file renamed into place. A journal replaces only a regular
// file: a folder, device, pipe or link at the name is refused, and so is
// the run's `script` ("-": standard input) under any of its names. Each
// tells "<program>: cannot write <path>: <why>" on standard error when it
// fails; an empty path is no journal and always succeeds.
bool CheckJournal(const std::string& program, const std::string& path, const std::string& script = {});
bool WriteJournal(const std::string& program, const std::string& path);

// The journal lines a person reads after a run: the windows loaded and
// unloaded, every box with its answer, beeps, help and shell calls, and the
// notes that begin with `note_prefix` (none when it is empty).
// `text` as it may go to a terminal: control characters other than tab,
// line feed and carriage return (C0, DEL, C1 as UTF-8, and C1 as a byte
// outside a UTF-8 sequence) are shown as "\xHH" (C1 in UTF-8: "\u00HH"),
// so text from a server cannot drive the terminal.
std::string EscapeControls(std::string_view text);
// The same for a text that stands as one line (a peer's message line, a
// name): its tabs, line feeds and carriage returns are shown as "\xHH" too,
// so that it cannot make lines of its own.
std::string EscapeLine(std::string_view text);

std::string JournalSummary(std::string_view note_prefix = {});

}  // namespace appframe
