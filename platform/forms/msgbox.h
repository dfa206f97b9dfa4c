// Message boxes and input boxes. In tests a scripted user answers them (the
// expected text is checked); a program with no script writes the box to
// standard error and takes its default button. Every box shown is journalled.
#pragma once

#include <string>
#include <string_view>

namespace platform::forms {

// Button sets and icons, numbered as the original run time numbers them.
constexpr int vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4,
              vbRetryCancel = 5;
constexpr int vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64;
constexpr int vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512;
constexpr int vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7;

// Shows a message box and returns the button chosen (vbOK ... vbNo).
int MsgBox(std::string_view prompt, int buttons = vbOKOnly, std::string_view title = {});
// The same with a Help button, which shows topic `help_context` of
// `help_file` while the box stays open; a context of 0 gives no Help button.
int MsgBox(std::string_view prompt, int buttons, std::string_view title, std::string_view help_file,
           long help_context);

// Asks for a line of text; Cancel gives "".
std::string InputBox(std::string_view prompt, std::string_view title = {}, std::string_view default_text = {});

// The button that Enter chooses in a box with `buttons`.
int DefaultButton(int buttons);
// Whether `result` is one of the buttons of `buttons`.
bool ButtonAllowed(int buttons, int result);
// "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No".
std::string_view ButtonName(int result);

}  // namespace platform::forms
