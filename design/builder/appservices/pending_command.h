// Pending record commands: a command chosen while a field that is checked
// on leaving has the focus waits as a word in gVsPendingCommand ("com_" +
// button suffix + "_menu" or "_popup"; for the browse forms' popup, the
// button's name + "_popup", as "ComGen_popup") until the field's check has
// run. WOLK_ExecPendingCommand carries it out by pressing the named button
// on the main window's active child window ("_menu") or on gVoPopupForm
// ("_popup"), and clears the word.
#pragma once

#include <string>
#include <vector>

namespace appservices {

// The 30 button suffixes, from "undo" to "ext_8".
const std::vector<std::string>& PendingCommandSuffixes();
// The buttons of the browse forms' popup menu that have no "com_" name
// ("ComGen" ...): their words are the button's name and "_popup".
const std::vector<std::string>& BrowsePopupButtons();

void WOLK_ExecPendingCommand();

}  // namespace appservices
