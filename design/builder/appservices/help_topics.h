// Help topics: a window's help keyword becomes a context number of the help
// file WOLKHELP.HLP (FENOLT.HLP for the tutorial) in the builder's program
// directory, and the topic that F1 opens next; a keyword without a number
// opens the help file's keyword search.
#pragma once

#include <optional>
#include <string>

namespace platform::forms {
class Form;
class CommandButton;
class Control;
}  // namespace platform::forms

namespace appservices {

// The context number of a keyword (exact comparison); nullopt when none.
std::optional<int> HelpContextOf(const std::string& keyword);

void glo_showHelpTopic(const std::string& keyword);

// What a window's Help button does: the F1 key sent to the window while the
// button has the focus, so that the window's key handler chooses the
// window's topic and the run time's F1 help opens it; then the focus back
// to `after` (none: it stays; an error is ignored) and a lone Ctrl sent.
void SendHelpKey(platform::forms::Control* after);

// The help keys of a dialog: F1 opens `topic` when the Help button `help`
// has the focus, else the help file's search (`topic` + "xxx"); any other
// key forgets the help file. The Help button sends F1, moves the focus to
// `after` and sends a lone Ctrl.
void WireHelpKeys(platform::forms::Form& form, platform::forms::CommandButton& help,
                  platform::forms::Control& after, const std::string& topic);
// The same for a dialog whose Help button gives the focus back to the field
// that had it last (`gVoFocusField` at the press).
void WireHelpKeys(platform::forms::Form& form, platform::forms::CommandButton& help, const std::string& topic);

}  // namespace appservices
