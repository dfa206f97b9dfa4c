// The script of user steps that drives a headless run of a window program
// (the builder, the code library client): one step a line, read into the
// scripted user of the form run time.
//
//   # a comment; blank lines are skipped
//   wait 8000                     let 8 seconds pass (timers fire)
//   click start_mini comOK        click a control of a loaded window
//   click MAINMENU tool_bar(1)    a control-array element
//   rightclick colma_mB field
//   dblclick dlg directories      double-clicks a control
//   drag view lines frame tool_button(4) 210 0
//                                 presses on a control (at y twips), moves
//                                 with the button held and, when that began
//                                 a drag, drops on the target control (at y
//                                 twips) or, for "-", on the target window
//   type ORDERS                   type the rest of the line
//   key ENTER                     ENTER, TAB, ESC, SPACE, F1 .. F12
//   menu exit_item                choose a menu item of the main window
//   answer yes Do you really      answer the next box (yes, no, ok, cancel,
//                                 abort, retry, ignore); the rest of the line,
//                                 when given, must begin its prompt
//   close enter_builder           the close box of a loaded window
//   choose dlg alias_list LIB1    chooses the item of a list or combo box
//                                 whose text is the rest of the line
//   fill dlg node HOST1           clicks a text box, selects all its text and
//                                 types the rest of the line over it (with
//                                 nothing to type, deletes the text)
//   await 5000 bvt message: Build  waits, at most 5 seconds of real time,
//                                 until a journal note begins with the rest
//                                 of the line, running the program's pump
//                                 (work posted by its other threads) meanwhile
#pragma once

#include <fstream>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

#include "platform/forms/user.h"

namespace platform::forms {
class MdiForm;
}

namespace appframe {

// Adds the steps of `script` to `user`; menu items are looked up on
// `frame`. False with `error` ("line 3: ...") on a line it cannot read.
bool ReadScript(std::istream& script, platform::forms::MdiForm& frame, platform::forms::ScriptedUser& user,
                std::string& error);
// The same for a program whose main window is made by its start-up: menu
// items are checked against `names` (a frame with the same menu) when the
// script is read, and looked up on `frame()` when the step is acted.
bool ReadScript(std::istream& script, const platform::forms::MdiForm& names,
                const std::function<platform::forms::MdiForm*()>& frame, platform::forms::ScriptedUser& user,
                std::string& error);

// What the "await" step runs while it waits (the program's posted work);
// none by default.
void SetScriptPump(std::function<void()> pump);

// The script named on a program's command line ("-": standard input), read
// through `file`; nullptr when the file cannot be read.
std::istream* OpenScript(const std::string& path, std::ifstream& file);

// The journal lines a person reads after a run: the windows loaded and
// unloaded, every box with its answer, beeps, help and shell calls, and the
// notes that begin with `note_prefix` (none when it is empty).
std::string JournalSummary(std::string_view note_prefix = {});

}  // namespace appframe
