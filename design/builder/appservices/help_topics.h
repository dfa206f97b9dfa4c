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

// The help keys of a dialog: F1 opens `topic` when the Help button `help`
// has the focus, else the help file's search (`topic` + "xxx"); any other
// key forgets the help file. The Help button sends F1, moves the focus to
// `after` and sends a lone Ctrl.
void WireHelpKeys(platform::forms::Form& form, platform::forms::CommandButton& help,
                  platform::forms::Control& after, const std::string& topic);

}  // namespace appservices
